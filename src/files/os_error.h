#pragma once
// Operating-system failures as the user reads them: the system's description, then
// " (os error N)", for example "No such file or directory (os error 2)".
#include <string>

namespace vantrel::files {

std::string os_error_text(int error_number);

}  // namespace vantrel::files
