#pragma once
// The crash handler of a process that has a crash monitor: on SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT or SIGTRAP it sends the crashed thread's id and registers to the monitor,
// waits until the monitor has written its dump, and lets the signal end the process as it
// would have without the handler.
#include <string>

namespace vantrel::crash_monitor {

// Installs the handlers, running on an alternate signal stack of the calling thread so a
// stack overflow there is still reported. False when the socket path does not fit an address
// or the handlers cannot be installed.
bool install_crash_handler(const std::string& socket_path);

}  // namespace vantrel::crash_monitor
