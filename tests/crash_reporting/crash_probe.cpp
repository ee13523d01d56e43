// A small program that sets up crash reporting like the shell and crashes on purpose, for the
// crash tests. It prints the monitor's socket path once the monitor listens.
//   crash_probe null|abort|overflow   crash that way
//   crash_probe peer                  let a child that is not the monitor's parent ask the
//                                     monitor for a dump; exits 0 if refused, after a line
//                                     on standard input
// Started as the monitor it serves as the program's monitor does, unless
// $VANTREL_PROBE_KEEP_DUMP is set: then it copies each dump there and writes the converted
// event to $VANTREL_PROBE_EVENT instead of sending it.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "crash_reporting/crash_reporting.h"
#include "crash_reporting/monitor/crash_request.h"
#include "crash_reporting/monitor/monitor_process.h"
#include "crash_reporting/monitor/monitor_server.h"
#include "crash_reporting/native_crash.h"

namespace cm = vantrel::crash_monitor;

int* volatile g_nowhere = nullptr;
volatile bool g_forever = true;

extern "C" __attribute__((noinline)) void crash_by_null_write() { *g_nowhere = 1; }

extern "C" __attribute__((noinline)) void crash_by_abort() { std::abort(); }

extern "C" __attribute__((noinline)) int crash_by_overflow(int depth) {
  volatile char pad[512];
  pad[depth % sizeof pad] = static_cast<char>(depth);
  return g_forever ? crash_by_overflow(depth + 1) + pad[0] : 0;
}

// The probe's crashes, one call below main.
extern "C" __attribute__((noinline)) int crash_as(const char* mode) {
  std::string m = mode;
  if (m == "null") crash_by_null_write();
  if (m == "abort") crash_by_abort();
  if (m == "overflow") return crash_by_overflow(0);
  return 64;
}

namespace {

void keep_and_convert(const std::string& dump_path) {
  std::filesystem::copy_file(dump_path, std::getenv("VANTREL_PROBE_KEEP_DUMP"),
                             std::filesystem::copy_options::overwrite_existing);
  vantrel::crash_reporting::Event event{{"level", "fatal"}};
  event = vantrel::crash_reporting::apply_crash_trace(event, vantrel::crash_reporting::read_crash_trace(dump_path));
  if (const char* out = std::getenv("VANTREL_PROBE_EVENT")) std::ofstream(out) << event.dump();
}

// The monitor's socket, once it listens, in its private folder of the runtime folder.
std::string wait_for_socket() {
  namespace fs = std::filesystem;
  for (int i = 0; i < 500; ++i, usleep(10000)) {
    std::error_code ec;
    for (const auto& folder : fs::directory_iterator(std::getenv("XDG_RUNTIME_DIR"), ec))
      for (const auto& entry : fs::directory_iterator(folder.path(), ec))
        if (entry.is_socket() && entry.path().filename().string().rfind(cm::kSocketPrefix, 0) == 0) return entry.path();
  }
  return {};
}

// A process that is not the monitor's parent sends a well-formed request; the monitor must
// close the connection without answering.
int ask_as_stranger(const std::string& socket_path) {
  pid_t child = fork();
  if (child == 0) {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
    cm::CrashRequest request;
    request.thread_id = static_cast<pid_t>(syscall(SYS_gettid));
    send(fd, &request, sizeof request, MSG_NOSIGNAL);
    char answer;
    _exit(recv(fd, &answer, 1, 0) == 1 ? 1 : 0);  // closed or reset without an answer
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (cm::is_monitor_process() && std::getenv("VANTREL_PROBE_KEEP_DUMP")) {
    auto settings = cm::parse_monitor_settings(std::getenv(cm::kServerVariable), std::getenv(cm::kPidVariable));
    return settings ? cm::serve_parent(*settings, keep_and_convert) : cm::kCannotServe;
  }
  // In the monitor this serves the parent and never returns.
  static auto reporting = vantrel::crash_reporting::init();
  if (!reporting || argc != 2) return 64;
  auto socket_path = wait_for_socket();
  std::printf("%s\n", socket_path.c_str());
  std::fflush(stdout);

  if (std::string(argv[1]) == "peer") {
    int refused = ask_as_stranger(socket_path);
    char line;
    while (read(0, &line, 1) == 1 && line != '\n') {
    }
    return refused;
  }
  return crash_as(argv[1]);
}
