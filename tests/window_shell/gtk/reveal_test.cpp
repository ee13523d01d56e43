// The desktop file manager road, on a private session bus: ShowItems with the file's URI when
// a file manager owns its name, else the containing folder opened by xdg-open.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "test_support.h"
#include "window_shell/file_manager.h"

extern char** environ;

using vantrel::testing::TempDir;

namespace {

std::string run_line(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  char line[1024] = {0};
  if (!p || !fgets(line, sizeof line, p)) return "";
  pclose(p);
  std::string s = line;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Starts `program arg` with its standard output on a pipe and waits for its first line.
struct Child {
  pid_t pid = -1;
  std::string first_line;
};
Child start(const char* program, const std::string& arg) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  Child child;
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(arg.c_str()), nullptr};
  if (posix_spawn(&child.pid, program, &actions, nullptr, argv, environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  FILE* out = fdopen(fds[0], "r");
  char line[256] = {0};
  if (out && fgets(line, sizeof line, out)) child.first_line = line;
  if (out) fclose(out);
  if (!child.first_line.empty() && child.first_line.back() == '\n') child.first_line.pop_back();
  return child;
}

void stop(Child& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  waitpid(child.pid, nullptr, 0);
  child.pid = -1;
}

// Starts showing `path`; the answer arrives on the main context.
std::shared_ptr<std::optional<vantrel::Result<void>>> start_showing(const std::string& path) {
  auto answer = std::make_shared<std::optional<vantrel::Result<void>>>();
  vantrel::desktop_file_manager()->show(path, [answer](vantrel::Result<void> r) { *answer = std::move(r); });
  return answer;
}

// Spins the main context (the D-Bus reply arrives there) until `done` or a few seconds pass.
template <class F>
bool wait_for(F done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class DesktopReveal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One private bus for this process; GIO keeps its session connection once made.
    std::string out = run_line("dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' '");
    auto space = out.find(' ');
    ASSERT_NE(space, std::string::npos) << out;
    setenv("DBUS_SESSION_BUS_ADDRESS", out.substr(0, space).c_str(), 1);
    bus_pid = std::stoi(out.substr(space + 1));
    // No default handler for folders, and our own xdg-open first on the path.
    static TempDir tools;
    bin = tools.path().string();
    setenv("XDG_DATA_DIRS", (bin + "/none").c_str(), 1);
    setenv("XDG_DATA_HOME", (bin + "/none").c_str(), 1);
    tools.file("xdg-open", "#!/bin/sh\necho \"$@\" >> \"" + bin + "/xdg-open.log\"\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    setenv("PATH", (bin + ":" + getenv("PATH")).c_str(), 1);
  }
  static void TearDownTestSuite() {
    if (bus_pid > 0) kill(bus_pid, SIGTERM);
  }
  static std::string read_all(const std::string& path) {
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return "";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
  }
  static inline int bus_pid = 0;
  static inline std::string bin;
};

TEST_F(DesktopReveal, AskTheFileManagerOnTheBusThenFallBackToTheFolder) {
  TempDir dir;
  std::string file = dir.file("clip one.mp4", "x");
  std::string log = (dir.path() / "shown.log").string();

  Child manager = start(VANTREL_FAKE_FILE_MANAGER, log);
  ASSERT_EQ(manager.first_line, "ready");
  auto revealed = start_showing(file);
  ASSERT_TRUE(wait_for([&] { return revealed->has_value(); }));
  ASSERT_TRUE(revealed->value().ok()) << revealed->value().error();
  std::string expected = "ShowItems file://" + dir.path().string() + "/clip%20one.mp4\n";
  EXPECT_TRUE(wait_for([&] { return read_all(log) == expected; })) << read_all(log);

  // Without a file manager on the bus the folder opens instead.
  stop(manager);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the bus notices the name is gone
  auto folder = start_showing(file);
  ASSERT_TRUE(wait_for([&] { return folder->has_value(); }));
  ASSERT_TRUE(folder->value().ok()) << folder->value().error();
  EXPECT_TRUE(wait_for([&] { return read_all(bin + "/xdg-open.log") == "file://" + dir.path().string() + "\n"; }))
      << read_all(bin + "/xdg-open.log");
}

}  // namespace

namespace {

// In a fresh process (GIO keeps its first bus): a bus at `address` (created by `make_bus`)
// must neither hold the caller nor leave the reveal unanswered; the folder opens instead.
[[noreturn]] void reveal_with_bus(const std::function<std::string(const std::string&)>& make_bus) {
  TempDir dir;
  std::string file = dir.file("a.mp4", "x");
  setenv("DBUS_SESSION_BUS_ADDRESS", make_bus(dir.path().string()).c_str(), 1);
  unsetenv("DISPLAY");  // no autolaunch of a bus
  setenv("XDG_DATA_DIRS", (dir.path() / "none").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir.path() / "none").c_str(), 1);
  dir.file("xdg-open", "#!/bin/sh\necho \"$@\" >> \"" + dir.path().string() + "/xdg-open.log\"\n");
  chmod((dir.path() / "xdg-open").c_str(), 0755);
  setenv("PATH", (dir.path().string() + ":" + getenv("PATH")).c_str(), 1);

  const auto before = std::chrono::steady_clock::now();
  auto answer = start_showing(file);
  const auto held = std::chrono::steady_clock::now() - before;
  if (held > std::chrono::milliseconds(200)) {
    std::fprintf(stderr, "show held the caller\n");
    _exit(1);
  }
  if (!wait_for([&] { return answer->has_value(); }) || !answer->value().ok()) {
    std::fprintf(stderr, "no answer\n");
    _exit(2);
  }
  std::FILE* log = std::fopen((dir.path() / "xdg-open.log").c_str(), "r");
  char line[512] = {0};
  const bool opened =
      log && std::fgets(line, sizeof line, log) && std::string(line) == "file://" + dir.path().string() + "\n";
  _exit(opened ? 0 : 3);
}

}  // namespace

class RevealDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RevealDeathTest, AMissingOrSilentBusOpensTheFolderWithoutHoldingTheCaller) {
  // Nobody serves the address.
  EXPECT_EXIT(reveal_with_bus([](const std::string& dir) { return "unix:path=" + dir + "/no-bus"; }),
              ::testing::ExitedWithCode(0), "");
  // A bus that accepts the connection and never says a word.
  EXPECT_EXIT(reveal_with_bus([](const std::string& dir) {
                const std::string path = dir + "/silent-bus";
                int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un addr{};
                addr.sun_family = AF_UNIX;
                std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
                bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
                listen(fd, 4);
                return "unix:path=" + path;
              }),
              ::testing::ExitedWithCode(0), "");
}
