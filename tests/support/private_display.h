#pragma once
// A private X server for tests that need a display: started once, ended with the process.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <X11/Xlib.h>
#include <string>

namespace vantrel::testing {

class PrivateDisplay {
 public:
  // Starts Xvfb on a free display number and answers its name (":N"), or "" when it cannot.
  // Child processes of a test find the name in VANTREL_TEST_DISPLAY and start none.
  static std::string name() {
    if (const char* known = std::getenv("VANTREL_TEST_DISPLAY")) return known;
    static PrivateDisplay display;
    if (!display.name_.empty()) setenv("VANTREL_TEST_DISPLAY", display.name_.c_str(), 1);
    return display.name_;
  }

 private:
  PrivateDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      // The server must hold no pipe of its parent (a test waiting for EOF would wait forever).
      for (int other = 3; other < 1024; ++other) {
        if (other != fds[1]) close(other);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) return;
    name_ = ":" + std::string(buf, buf + n);
    while (!name_.empty() && (name_.back() == '\n' || name_.back() == ' ')) name_.pop_back();
    // The number can be announced a moment before clients are let in.
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (Display* d = XOpenDisplay(name_.c_str())) {
        XCloseDisplay(d);
        return;
      }
      usleep(20 * 1000);
    }
    name_.clear();
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace vantrel::testing
