/*
 * Collects the content of a minidump from another, live process. snapshot_process lists the
 * threads, stops those it can with ptrace, and then reads the memory map, each stopped thread's
 * registers and stack, and the build ids of the mapped files. The parsed map serves twice:
 * read_stack uses it to find the mapping a stack pointer belongs to, and modules_from_maps to find
 * the modules. The threads stay stopped from the first step until the last memory read, so that
 * what is collected fits together, and are detached on both ways out.
 */
#include "crash_reporting/minidump/process_snapshot.h"

#include <dirent.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "crash_reporting/minidump/elf_build_id.h"
#include "crash_reporting/minidump/process_maps.h"

namespace vantrel::minidump {

namespace {

constexpr std::uint64_t kRedZone = 128;              // below the stack pointer
constexpr std::uint64_t kMaxStack = 256 * 1024;      // kept per thread
constexpr std::uint64_t kOverflowReach = 64 * 1024;  // a pointer this far below a stack still names it

std::vector<pid_t> list_threads(pid_t pid) {
  std::vector<pid_t> out;
  std::string folder = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (pid_t tid = static_cast<pid_t>(std::atol(e->d_name)); tid > 0) out.push_back(tid);
    closedir(d);
  }
  return out;
}

bool stop_thread(pid_t tid) {
  // PTRACE_SEIZE attaches without stopping the thread, so the stop has to be requested separately
  // and then awaited. Until waitpid reports it, register requests on the thread would fail.
  if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) return false;
  if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
    ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
    return false;
  }
  int status = 0;
  // __WALL makes waitpid accept threads of any clone type; a wait broken off by a signal is simply
  // repeated.
  while (waitpid(tid, &status, __WALL) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFSTOPPED(status);
}

bool read_memory(pid_t pid, std::uint64_t address, void* out, std::size_t size) {
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  // The call may transfer fewer bytes than asked for, for example when the range runs into
  // unmapped memory. Such a partial read counts as failure, so callers get the whole range or
  // false.
  return process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

Registers from_ptrace(const user_regs_struct& r, const user_fpregs_struct& fp) {
  Registers out;
  out.rax = r.rax, out.rbx = r.rbx, out.rcx = r.rcx, out.rdx = r.rdx;
  out.rsi = r.rsi, out.rdi = r.rdi, out.rbp = r.rbp, out.rsp = r.rsp;
  out.r8_to_r15 = {r.r8, r.r9, r.r10, r.r11, r.r12, r.r13, r.r14, r.r15};
  out.rip = r.rip;
  out.eflags = static_cast<std::uint32_t>(r.eflags);
  out.cs = static_cast<std::uint16_t>(r.cs), out.ds = static_cast<std::uint16_t>(r.ds);
  out.es = static_cast<std::uint16_t>(r.es), out.fs = static_cast<std::uint16_t>(r.fs);
  out.gs = static_cast<std::uint16_t>(r.gs), out.ss = static_cast<std::uint16_t>(r.ss);
  out.mxcsr = fp.mxcsr;
  // The kernel hands out the floating-point state in the FXSAVE layout, so it can be copied as one
  // block as long as the sizes agree.
  static_assert(sizeof fp == sizeof out.fxsave);
  std::memcpy(out.fxsave.data(), &fp, sizeof fp);
  return out;
}

// The stack memory around `sp`: from just below it to the end of its mapping, at most kMaxStack.
MemoryRange read_stack(pid_t pid, std::uint64_t sp, const std::vector<Mapping>& maps) {
  const Mapping* home = nullptr;
  for (const auto& m : maps) {
    if (sp >= m.start && sp < m.end) home = &m;
    // A stack pointer that ran past the end of its stack (an overflow) still names that stack.
    if (!home && m.start > sp && m.start - sp <= kOverflowReach) home = &m;
    if (home) break;
  }
  if (!home) return {};
  // Starts 128 bytes below sp, rounded down to 8: sp 0x70001234 gives 0x700011b0. The lower bound
  // is the mapping's start, which is also where the range begins when sp lies below the stack.
  std::uint64_t start = std::max(home->start, sp > kRedZone ? (sp - kRedZone) & ~std::uint64_t{7} : 0);
  std::uint64_t end = std::min(home->end, start + kMaxStack);
  MemoryRange range{start, std::vector<std::uint8_t>(end - start)};
  if (!read_memory(pid, start, range.bytes.data(), range.bytes.size())) range.bytes.clear();
  return range;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

SystemInfo system_info() {
  SystemInfo s;
  // sysconf returns -1 on failure, which becomes 1; more than 255 processors are recorded as 255
  // to fit the byte.
  s.processors = static_cast<std::uint8_t>(std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, 255L));
  utsname u{};
  if (uname(&u) == 0) {
    std::sscanf(u.release, "%u.%u.%u", &s.major, &s.minor, &s.build);
    s.description = std::string(u.sysname) + " " + u.release + " " + u.version + " " + u.machine;
  }
  return s;
}

}  // namespace

std::optional<DumpContent> snapshot_process(pid_t pid, const Exception& crash, std::string& error) {
  auto tids = list_threads(pid);
  std::vector<pid_t> stopped;
  for (pid_t tid : tids)
    if (stop_thread(tid)) stopped.push_back(tid);
  auto detach_all = [&] {
    for (pid_t tid : stopped) ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
  };
  // Other threads that could not be stopped are just left out, but a dump without the crashed
  // thread is refused.
  if (std::find(stopped.begin(), stopped.end(), static_cast<pid_t>(crash.thread_id)) == stopped.end()) {
    error = "cannot trace the crashed thread: " + std::string(std::strerror(errno));
    detach_all();
    return std::nullopt;
  }

  DumpContent dump;
  dump.system = system_info();
  // Read after the threads have stopped, so the addresses match the stacks and images read below.
  dump.maps = read_text("/proc/" + std::to_string(pid) + "/maps");
  auto maps = parse_maps(dump.maps);

  for (pid_t tid : stopped) {
    Thread t;
    t.id = static_cast<std::uint32_t>(tid);
    if (t.id == crash.thread_id) {
      t.registers = crash.registers;
    } else {
      user_regs_struct regs{};
      user_fpregs_struct fp{};
      // A thread whose registers cannot be read gets no entry, but it remains in stopped and is
      // still detached.
      if (ptrace(PTRACE_GETREGS, tid, nullptr, &regs) != 0) continue;
      ptrace(PTRACE_GETFPREGS, tid, nullptr, &fp);
      t.registers = from_ptrace(regs, fp);
    }
    t.stack = read_stack(pid, t.registers.rsp, maps);
    dump.threads.push_back(std::move(t));
  }

  auto read = [pid](std::uint64_t address, void* out, std::size_t size) {
    return read_memory(pid, address, out, size);
  };
  for (const auto& span : modules_from_maps(maps)) {
    auto build_id = elf_build_id(read, span.base);
    if (!build_id) continue;  // a mapped data file, not code
    Module m;
    m.base = span.base;
    // The module size is a 32-bit value, so a longer span is cut to the largest one that fits.
    m.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(span.end - span.base, UINT32_MAX));
    m.path = span.path;
    m.build_id = std::move(*build_id);
    dump.modules.push_back(std::move(m));
  }
  // Nothing below touches the process again, so its threads can go on from here.
  detach_all();

  dump.exception = crash;
  dump.requesting_thread_id = crash.thread_id;
  return dump;
}

}  // namespace vantrel::minidump
