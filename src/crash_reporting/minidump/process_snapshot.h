#pragma once
// Stops every thread of a live process with ptrace and collects what its minidump holds: the
// threads' registers and stacks, the loaded modules with their build ids, the memory map.
#include <sys/types.h>

#include <optional>
#include <string>

#include "crash_reporting/minidump/dump_content.h"

namespace vantrel::minidump {

// `crash` is the signal the process reported, with the registers at the fault; the crashing
// thread's entry takes those registers instead of the ones it has while it waits for us.
// Nothing when the process cannot be traced; `error` then says why.
std::optional<DumpContent> snapshot_process(pid_t pid, const Exception& crash, std::string& error);

}  // namespace vantrel::minidump
