/*
 * Returns the embedded script as a view between two linked symbols, without a copy or a need for a
 * terminating zero.
 */
#include "crash_reporting/browser_script.h"

extern "C" const char vantrel_browser_script_begin[];
extern "C" const char vantrel_browser_script_end[];

namespace vantrel::crash_reporting {

std::string_view browser_script() {
  return {vantrel_browser_script_begin,
          static_cast<std::size_t>(vantrel_browser_script_end - vantrel_browser_script_begin)};
}

}  // namespace vantrel::crash_reporting
