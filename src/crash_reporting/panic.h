#pragma once
// Fatal events for the shell's own failures: an exception that leaves a thread or `main`
// uncaught, or any other call of std::terminate.
#include "crash_reporting/event.h"

namespace vantrel::crash_reporting {

// Installs the terminate handler: it writes the failure to standard error, captures one fatal
// event through the current client, waits up to two seconds for it to be sent, and ends the
// process with status 101.
void install_panic_handler();

// The fatal event for the exception being handled (or for a terminate without one), with the
// calling thread's stack.
Event panic_event();

}  // namespace vantrel::crash_reporting
