#pragma once
// What the crash handler sends the monitor over the socket: one fixed-size message with the
// crashed thread and its registers at the fault. The monitor answers one byte once the dump
// is written.
#include <signal.h>
#include <sys/types.h>
#include <sys/ucontext.h>

#include <cstdint>

#include "crash_reporting/minidump/dump_content.h"

namespace vantrel::crash_monitor {

inline constexpr std::uint32_t kRequestMagic = 0x56434d31;  // "VCM1"

struct CrashRequest {
  std::uint32_t magic = kRequestMagic;
  std::uint32_t size = sizeof(CrashRequest);
  pid_t thread_id = 0;
  siginfo_t info{};
  gregset_t gregs{};
  std::uint8_t fxsave[512]{};
};

// The signal and the registers of a request, as the minidump records them.
minidump::Exception exception_of(const CrashRequest& request);

}  // namespace vantrel::crash_monitor
