// The crash monitor end to end: the probe program starts its monitor and crashes; the monitor
// writes a dump, converts it and removes it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crash_reporting/envelope.h"
#include "loopback_receiver.h"

namespace {

using json = nlohmann::ordered_json;
using vantrel::crash_reporting::find_event;
using vantrel::crash_reporting::parse_envelope;

// A file that can't be opened gives an empty string. run() takes that as no event written, and the
// /proc scan as an entry to pass over.
std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the command in a shell and returns its standard output; if no shell can be started the
// result is empty, which callers notice as missing text.
std::string run_text(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf;
    while (auto n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

// Half-open: start belongs to the function, end is the first address after it.
struct Range {
  std::uint64_t start = 0, end = 0;
};

// A function of the probe with its split-off cold part, as offsets from the probe's load
// address.
std::vector<Range> function_ranges(const std::string& name) {
  std::istringstream lines(run_text("nm -S --defined-only '" CRASH_PROBE "'"));
  std::vector<Range> out;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string start, size, kind, symbol;
    // Symbols without a size have one field fewer, so the fourth read fails and the line is
    // skipped. A line "1190 17 T main" gives the range 0x1190 to 0x11a7, because both numbers are
    // hexadecimal.
    if (fields >> start >> size >> kind >> symbol && (symbol == name || symbol == name + ".cold")) {
      auto s = std::stoull(start, nullptr, 16);
      out.push_back({s, s + std::stoull(size, nullptr, 16)});
    }
  }
  EXPECT_FALSE(out.empty()) << "no symbol " << name;
  return out;
}

// Reads a hexadecimal string, with or without a leading 0x.
std::uint64_t address(const json& v) { return std::stoull(v.get<std::string>(), nullptr, 16); }

// What one call of run() observed, from the probe's exit to the state of the folder after its
// monitor had time to finish.
struct ProbeRun {
  int status = 0;
  std::string socket_folder;
  json event;                // the one event received, or the one kept with the dump
  std::size_t received = 0;  // envelopes the receiver got
  bool attachment_sent = false;
  bool folder_left = false;
};

// Each test gets its own folder and receiver, so neither files nor envelopes pass from one test to
// the next. Several runs inside one test do share them, and run() separates those itself.
class CrashProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/vantrel-probe-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    root_ = pattern;  // 0700: used as the runtime folder
  }
  void TearDown() override { std::system(("rm -rf " + root_).c_str()); }

  // Runs the probe in `mode`; `while_running` sees the socket path while the probe waits for
  // a line on its standard input (only the "peer" mode reads one).
  ProbeRun run(const std::string& mode, const std::string& keep_dump = {},
               const std::function<void(pid_t, const std::string&)>& while_running = {}) {
    int to_probe[2], from_probe[2];
    EXPECT_EQ(pipe(to_probe), 0);
    EXPECT_EQ(pipe(from_probe), 0);
    auto event_path = root_ + "/event.json";
    // An event file left by an earlier run in the same test would otherwise be read as this run's
    // result.
    unlink(event_path.c_str());
    // The receiver keeps its envelopes for the whole test, so this count marks where the new ones
    // begin.
    auto received_before = receiver_.bodies().size();
    // Everything the child needs is made before the fork: the receiver's thread runs.
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + root_,
                                 "HOME=" + root_,
                                 "XDG_DATA_HOME=" + root_,
                                 "VANTREL_CRASH_ENDPOINT=http://0123456789abcdef0123456789abcdef@127.0.0.1:" +
                                     std::to_string(receiver_.port()) + "/42",
                                 "VANTREL_PROBE_EVENT=" + event_path,
                                 "PATH=/usr/bin:/bin"};
    if (!keep_dump.empty()) env.push_back("VANTREL_PROBE_KEEP_DUMP=" + keep_dump);
    // The pointers refer into the strings of env, so they are collected only after the last
    // push_back, which could have moved those strings.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string mode_arg = mode;
    char* argv[] = {const_cast<char*>(CRASH_PROBE), mode_arg.data(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
      dup2(to_probe[0], 0);
      dup2(from_probe[1], 1);
      // If the child kept the write end of its own input, it would never see the end of input when
      // the test closes its copy.
      close(to_probe[1]);
      close(from_probe[0]);
      execve(CRASH_PROBE, argv, envp.data());
      // Reached only when execve fails. _exit leaves without running the test program's exit
      // handlers or flushing its copied buffers a second time.
      _exit(127);
    }
    close(to_probe[0]);
    // With this copy closed, a probe that dies before printing its line ends the read loop below
    // instead of blocking it.
    close(from_probe[1]);
    std::string line;
    char c;
    while (read(from_probe[0], &c, 1) == 1 && c != '\n') line += c;
    ProbeRun r;
    auto socket_path = line;
    r.socket_folder = socket_path.substr(0, socket_path.rfind('/'));
    // The probe has printed its socket path, so the monitor is listening when the callback runs.
    if (while_running) while_running(pid, socket_path);
    // The peer mode waits for a line or the end of input, so this must come before waitpid or both
    // sides would wait for each other.
    close(to_probe[1]);
    waitpid(pid, &r.status, 0);
    close(from_probe[0]);
    // The monitor sees its parent go, finishes its work and removes its folder.
    struct stat st {};
    // Waits at most 300 times 50 ms, or 15 seconds. The monitor can outlive the probe, so the
    // event file and the receiver are read only after this.
    for (int i = 0; i < 300 && stat(r.socket_folder.c_str(), &st) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    r.folder_left = stat(r.socket_folder.c_str(), &st) == 0;
    auto text = read_all(event_path);
    if (!text.empty()) r.event = json::parse(text);
    auto bodies = receiver_.bodies();
    // Drops the envelopes of earlier runs, so received counts this run alone.
    bodies.erase(bodies.begin(), bodies.begin() + static_cast<std::ptrdiff_t>(received_before));
    r.received = bodies.size();
    for (const auto& body : bodies) {
      auto envelope = parse_envelope(body);
      if (!envelope) continue;
      // An event that arrived over the network takes the place of one read from the file.
      if (auto event = find_event(*envelope)) r.event = *event;
      for (const auto& item : envelope->items) r.attachment_sent |= item.headers.value("type", "") == "attachment";
    }
    return r;
  }

  std::string root_;
  vantrel::testing::LoopbackReceiver receiver_;
};

TEST_F(CrashProbe, CrashesBecomeOneConvertedEvent) {
  struct Case {
    const char* mode;
    int signal;
    const char* type;
    const char* function;        // of the probe, among the frames
    bool innermost_in_function;  // false: the innermost frame lies inside the C library
    bool reaches_main;           // false: the dump keeps only the top of an overflowed stack
  };
  const Case cases[] = {
      {"null", SIGSEGV, "SIGSEGV / SEGV_MAPERR", "crash_by_null_write", true, true},
      {"abort", SIGABRT, "SIGABRT", "crash_by_abort", false, true},
      {"overflow", SIGSEGV, "SIGSEGV / SEGV_MAPERR", "crash_by_overflow", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto r = run(c.mode);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status;
    // The probe must still die by the original signal, so crash handling may not swallow it or
    // turn it into a normal exit.
    EXPECT_EQ(WTERMSIG(r.status), c.signal);
    EXPECT_FALSE(r.folder_left) << "the dump and the socket are removed";

    ASSERT_EQ(r.received, 1u);
    EXPECT_FALSE(r.attachment_sent);
    ASSERT_TRUE(r.event.is_object());
    EXPECT_EQ(r.event["level"], "fatal");
    EXPECT_EQ(r.event["release"], "vantrel-next@3.0.1");
    // Scrubbed: no message, no threads, no host name; image names without their folders.
    EXPECT_FALSE(r.event.contains("message"));
    EXPECT_FALSE(r.event.contains("server_name"));
    EXPECT_TRUE(r.event.value("threads", json::object()).value("values", json::array()).empty());
    auto& values = r.event["exception"]["values"];
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0]["type"], c.type);
    auto& frames = values[0]["stacktrace"]["frames"];
    ASSERT_GE(frames.size(), 2u);

    // Stays 0 if the probe is not among the images, which the check after the loop reports before
    // any address is compared with it.
    std::uint64_t probe_base = 0;
    bool libc = false;
    for (auto& image : r.event["debug_meta"]["images"]) {
      EXPECT_EQ(image["code_file"].get<std::string>().find('/'), std::string::npos);
      EXPECT_FALSE(image["code_id"].get<std::string>().empty());
      EXPECT_EQ(image["debug_id"].get<std::string>().size(), 36u);
      if (image["code_file"] == "crash_probe") probe_base = address(image["image_addr"]);
      if (image["code_file"].get<std::string>().rfind("libc.so", 0) == 0) libc = true;
    }
    ASSERT_NE(probe_base, 0u);
    EXPECT_TRUE(libc);

    // A frame's address is inside a function when it, or for a return address the call just
    // before it, lies in the function's code.
    auto in = [&](const std::string& name) {
      // nm runs once for each name; the returned test keeps copies of the ranges and the load
      // address.
      auto ranges = function_ranges(name);
      return [=](std::uint64_t a, bool is_return) {
        // A call can be the last instruction of a function that never returns. With the range
        // 0x11b0 to 0x11b9, the return address 0x11b9 is already outside, but one less, 0x11b8, is
        // inside. An address below the load address wraps to a huge number and matches no range.
        a -= probe_base + (is_return ? 1 : 0);
        for (auto r : ranges)
          if (a >= r.start && a < r.end) return true;
        return false;
      };
    };
    auto crashing = in(c.function);
    // The last frame holds the instruction that was executing, not a return address, so nothing is
    // subtracted.
    auto innermost = address(frames.back()["instruction_addr"]);
    EXPECT_EQ(crashing(innermost, false), c.innermost_in_function) << std::hex << innermost;
    // Outermost first: main (or the probe's crash_as below it) comes before the crashing function.
    auto in_main = in("main"), in_crash_as = in("crash_as");
    std::optional<std::size_t> caller_at, function_at;
    // Leaves out the last frame, since all the others hold return addresses. Only the first match
    // of each kind is kept, which is the outermost one.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      auto a = address(frames[i]["instruction_addr"]);
      if (!caller_at && (in_main(a, true) || in_crash_as(a, true))) caller_at = i;
      if (!function_at && crashing(a, true)) function_at = i;
    }
    // After the null write the crashing function has called nothing and appears only as the
    // innermost frame, so the loop can't find it. For abort the innermost frame lies in the C
    // library, and the function must have been found above.
    if (!function_at && c.innermost_in_function) function_at = frames.size() - 1;
    ASSERT_TRUE(function_at);
    if (c.reaches_main) {
      ASSERT_TRUE(caller_at);
      EXPECT_LT(*caller_at, *function_at);
    }
  }
}

TEST_F(CrashProbe, KeptDumpOpensInLldbWithTheCrashingFunction) {
  struct Case {
    const char* mode;
    const char* function;
  };
  for (auto c : {Case{"null", "crash_by_null_write"}, Case{"abort", "crash_by_abort"}}) {
    SCOPED_TRACE(c.mode);
    // The second case uses the same path again, which works because the probe overwrites an
    // existing copy.
    auto dump = root_ + "/kept.dmp";
    auto r = run(c.mode, dump);
    ASSERT_TRUE(WIFSIGNALED(r.status));
    EXPECT_EQ(r.received, 0u) << "the kept dump's event is written, not sent";
    // Skipping the init file keeps a user's own settings out of the output. Error text is joined
    // to it so that a failure message shows why the dump did not open.
    auto out = run_text("lldb --batch --no-lldbinit -c '" + dump + "' -o 'thread backtrace' 2>&1");
    EXPECT_NE(out.find(c.function), std::string::npos) << out;
    EXPECT_NE(out.find("crash_probe`main"), std::string::npos) << out;
  }
}

TEST_F(CrashProbe, OnlyTheParentIsServedFromAPrivateFolder) {
  // The checks run while the probe still waits for input, because the monitor and its folder go
  // away once the probe ends.
  auto r = run("peer", {}, [](pid_t probe, const std::string& socket_path) {
    // The monitor is the probe's child, started with none of the probe's arguments.
    std::vector<std::string> monitors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::istringstream stat(read_all(entry.path() / "stat"));
      std::string pid, name, state;
      pid_t parent = 0;
      auto command = read_all(entry.path() / "cmdline");
      // The fourth field of a process's stat file is its parent's id. Entries of /proc that are
      // not processes have no such file to read, so the parse fails and they are skipped.
      if (stat >> pid >> name >> state >> parent && parent == probe && command.rfind("vantrel-crash-monitor", 0) == 0)
        monitors.push_back(command);
    }
    // The name has 21 characters and the kernel ends each argument with a zero byte. Exactly 22
    // bytes therefore mean that there is no further argument.
    EXPECT_EQ(monitors, std::vector<std::string>{std::string("vantrel-crash-monitor", 22)});
    struct stat st {};
    auto folder = socket_path.substr(0, socket_path.rfind('/'));
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(socket_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  });
  ASSERT_TRUE(WIFEXITED(r.status));
  // The probe exits with its stranger's result: 0 when the connection closed without an answer, 1
  // when a byte came back.
  EXPECT_EQ(WEXITSTATUS(r.status), 0) << "a process that is not the parent is answered";
  EXPECT_TRUE(r.event.is_null()) << "no dump for a stranger";
  EXPECT_FALSE(r.folder_left) << "the monitor ends with its parent";
}

// The probe started directly as a monitor, with the two variables as given.
int monitor_status(const std::string& server, const std::string& pid) {
  std::vector<std::string> env{"_SENTRY_CRASH_REPORTER_SERVER=" + server, "_SENTRY_CRASH_REPORTER_SERVER_PID=" + pid};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(CRASH_PROBE), nullptr};
  pid_t child = fork();
  if (child == 0) {
    // The failing cases may print errors, which would only clutter the test output.
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 2);
    execve(CRASH_PROBE, argv, envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // An end by a signal gives -1, which matches none of the expected statuses.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CrashProbe, MonitorEndsWhenItCannotServeOrHasNoParent) {
  pid_t stranger = fork();  // alive, but not the monitor's parent
  if (stranger == 0) {
    pause();
    _exit(0);
  }
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Reaping the child frees its process id, so the monitor finds no such process rather than a
  // zombie.
  waitpid(gone, nullptr, 0);
  auto open_folder = root_ + "/open";
  mkdir(open_folder.c_str(), 0755);
  auto self = std::to_string(getpid());
  struct Case {
    std::string server, pid;
    int status;
  };
  // A parent that is already gone counts as a normal end, hence 0. The next case names a living
  // process that is not the parent. Cases c to e name the true parent, so only the address can be
  // at fault: a folder open to others, a missing folder, and no path: prefix. The last has a
  // process id that is not a number.
  const Case cases[] = {
      {"path:" + root_ + "/temp-socket-a", std::to_string(gone), 0},
      {"path:" + root_ + "/temp-socket-b", std::to_string(stranger), 1},
      {"path:" + open_folder + "/temp-socket-c", self, 1},
      {"path:" + root_ + "/missing/temp-socket-d", self, 1},
      {root_ + "/temp-socket-e", self, 1},
      {"path:" + root_ + "/temp-socket-f", "x", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(monitor_status(c.server, c.pid), c.status) << c.server << " " << c.pid;
  // The stranger sleeps until a signal comes, so it must be killed before it can be waited for.
  kill(stranger, SIGKILL);
  waitpid(stranger, nullptr, 0);
}

}  // namespace
