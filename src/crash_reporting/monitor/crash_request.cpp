/*
 * Turns the crash handler's raw message into the exception record of a minidump, copying the
 * signal's details, the general registers and the floating-point state.
 */
#include "crash_reporting/monitor/crash_request.h"

#include <cstring>

namespace vantrel::crash_monitor {

minidump::Exception exception_of(const CrashRequest& request) {
  minidump::Exception e;
  e.thread_id = static_cast<std::uint32_t>(request.thread_id);
  e.signal = static_cast<std::uint32_t>(request.info.si_signo);
  e.code = static_cast<std::uint32_t>(request.info.si_code);
  e.address = reinterpret_cast<std::uint64_t>(request.info.si_addr);
  const auto* g = request.gregs;
  auto& r = e.registers;
  // The saved registers are signed; the cast keeps their bits, so -1 becomes 0xffffffffffffffff.
  auto u = [&](int i) { return static_cast<std::uint64_t>(g[i]); };
  r.rax = u(REG_RAX), r.rbx = u(REG_RBX), r.rcx = u(REG_RCX), r.rdx = u(REG_RDX);
  r.rsi = u(REG_RSI), r.rdi = u(REG_RDI), r.rbp = u(REG_RBP), r.rsp = u(REG_RSP);
  r.r8_to_r15 = {u(REG_R8), u(REG_R9), u(REG_R10), u(REG_R11), u(REG_R12), u(REG_R13), u(REG_R14), u(REG_R15)};
  r.rip = u(REG_RIP);
  r.eflags = static_cast<std::uint32_t>(u(REG_EFL));
  // cs, gs and fs share one word, 16 bits each, in that order from the low end.
  auto segments = u(REG_CSGSFS);
  // Each cast keeps the low 16 bits after the shift: 0x0000000200010033 gives cs 0x33, gs 1 and fs
  // 2.
  r.cs = static_cast<std::uint16_t>(segments);
  r.gs = static_cast<std::uint16_t>(segments >> 16);
  r.fs = static_cast<std::uint16_t>(segments >> 32);
  // Copies the sender's full 512 bytes, so the destination must hold at least that many.
  std::memcpy(r.fxsave.data(), request.fxsave, sizeof request.fxsave);
  std::memcpy(&r.mxcsr, request.fxsave + 24, sizeof r.mxcsr);  // MXCSR's place in FXSAVE
  return e;
}

}  // namespace vantrel::crash_monitor
