#pragma once
// The crash-report preference: an empty marker file in the user's data folder turns reporting
// off. Every query looks at the file system again.
#include <string>

#include "window_shell/result.h"

namespace vantrel::crash_reporting {

// $XDG_DATA_HOME (when absolute) or ~/.local/share, then com.quillforge.vantrel/disable-crash-reports.
Result<std::string> opt_out_file();

// Removes the marker (enabled) or writes it empty, creating its folders (disabled). The running
// client is not changed.
Result<void> set_crash_reporting(bool enabled);

// True only when the marker is known not to exist; a check that cannot be made answers false.
bool crash_reporting_enabled();

}  // namespace vantrel::crash_reporting
