#include "crash_reporting/monitor/crash_handler.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "crash_reporting/monitor/crash_request.h"

namespace vantrel::crash_monitor {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kAlternateStackSize = 256 * 1024;
constexpr int kMonitorWaitMs = 30000;

// Everything the handler touches lives here, set up before any crash: the handler itself
// allocates nothing and calls only async-signal-safe system calls.
sockaddr_un g_address{};
struct sigaction g_previous[kSignalCount];
std::atomic<pid_t> g_reporting_thread{0};
CrashRequest g_request;

void copy_bytes(void* to, const void* from, std::size_t n) {
  auto* t = static_cast<volatile unsigned char*>(to);
  auto* f = static_cast<const unsigned char*>(from);
  for (std::size_t i = 0; i < n; ++i) t[i] = f[i];
}

void restore_previous_handlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

void ask_monitor(pid_t tid, const siginfo_t* info, const ucontext_t* context) {
  g_request.thread_id = tid;
  copy_bytes(&g_request.info, info, sizeof *info);
  copy_bytes(g_request.gregs, context->uc_mcontext.gregs, sizeof g_request.gregs);
  if (context->uc_mcontext.fpregs) copy_bytes(g_request.fxsave, context->uc_mcontext.fpregs, sizeof g_request.fxsave);

  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&g_address), sizeof g_address) == 0 &&
      send(fd, &g_request, sizeof g_request, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof g_request)) {
    // The monitor stops this process while it writes the dump, then answers one byte.
    pollfd p{fd, POLLIN, 0};
    int rc;
    do rc = poll(&p, 1, kMonitorWaitMs);
    while (rc < 0 && errno == EINTR);
    char done;
    if (rc == 1) recv(fd, &done, 1, 0);
  }
  close(fd);
}

void on_crash(int signal, siginfo_t* info, void* context) {
  int saved_errno = errno;
  auto tid = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t first = 0;
  if (!g_reporting_thread.compare_exchange_strong(first, tid) && first != tid) {
    // Another thread is reporting its crash and will end the process.
    for (;;) pause();
  }
  if (first == 0) ask_monitor(tid, info, static_cast<const ucontext_t*>(context));
  restore_previous_handlers();
  // A signal that was sent (abort, kill) is sent again; a fault recurs when the instruction
  // runs again on return. Either way the previous disposition now decides.
  if (info->si_code <= 0 || signal == SIGABRT) syscall(SYS_tgkill, getpid(), tid, signal);
  errno = saved_errno;
}

}  // namespace

bool install_crash_handler(const std::string& socket_path) {
  if (socket_path.empty() || socket_path.size() >= sizeof g_address.sun_path) return false;
  g_address.sun_family = AF_UNIX;
  copy_bytes(g_address.sun_path, socket_path.c_str(), socket_path.size() + 1);

  void* stack =
      mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return false;
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = kAlternateStackSize;
  if (sigaltstack(&alternate, nullptr) != 0) return false;

  struct sigaction action {};
  action.sa_sigaction = on_crash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignalCount; ++i)
    if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) return false;
  return true;
}

}  // namespace vantrel::crash_monitor
