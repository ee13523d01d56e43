// A minidump file, as the crash monitor reads one: the reader, the stack walker and the
// conversion into the report's exception.
#include <cstddef>
#include <cstdint>

#include "crash_reporting/native_crash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto trace = vantrel::crash_reporting::crash_trace({data, size});
  if (trace) (void)vantrel::crash_reporting::apply_crash_trace(vantrel::crash_reporting::Event::object(), trace).dump();
  return 0;
}
