#include "files/os_error.h"

#include <string.h>

namespace vantrel::files {

std::string os_error_text(int error_number) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that may or may not be `buffer`.
  const char* description = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(description) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace vantrel::files
