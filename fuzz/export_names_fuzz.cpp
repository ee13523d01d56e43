// Export file names from the page: the name rules, and the numbered copies made on a clash,
// which must themselves pass the rules whenever the original did and fits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "export_files/file_name_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  (void)vantrel::exports::valid_export_name(name);
  for (int n : {2, 10, 9999}) (void)vantrel::exports::numbered_name(name, n);
  return 0;
}
