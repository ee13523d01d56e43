// libFuzzer target: any bytes given to the minidump reader and the stack walker, as the crash
// monitor gives them a dump file.
#include <cstddef>
#include <cstdint>

#include "crash_reporting/native_crash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto trace = vantrel::crash_reporting::crash_trace({data, size});
  if (trace) (void)vantrel::crash_reporting::apply_crash_trace(nlohmann::ordered_json::object(), trace).dump();
  return 0;
}
