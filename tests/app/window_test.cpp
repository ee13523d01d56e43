// The real program on a private X server: its window, and closing it.
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros such as None and Bool.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "private_display.h"

// POSIX leaves this declaration to the program. It hands the child the environment, including the
// DISPLAY set by the test.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Polls every 50 ms until a window with this exact title is viewable, and gives 0 once the limit
// passes. Only direct children of the root are searched, so a window manager that puts windows
// inside frames of its own would hide the one wanted.
Window find_mapped(Display* dpy, const char* title, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        XWindowAttributes attrs;
        if (XFetchName(dpy, children[i], &name) && name) {
          // The middle call fills `attrs`, so it has to come before the test of map_state.
          const bool match = std::strcmp(name, title) == 0 && XGetWindowAttributes(dpy, children[i], &attrs) &&
                             attrs.map_state == IsViewable;
          XFree(name);
          if (match) {
            Window w = children[i];
            XFree(children);
            return w;
          }
        }
      }
      if (children) XFree(children);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

// What a window manager sends when the user clicks the close button.
void ask_to_close(Display* dpy, Window w) {
  // WM_DELETE_WINDOW is a request that the program answers by closing itself; destroying the
  // window from here would skip that path.
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &ev);
  // Xlib buffers requests; without the flush the event could stay here while the test waits for
  // the program to end.
  XFlush(dpy);
}

}  // namespace

TEST(Window, OpensAt1180By900TitledVantrelAndClosingItEndsTheProgram) {
  const std::string display = vantrel::testing::PrivateDisplay::name();
  if (display.empty()) GTEST_SKIP() << "Xvfb is not available";
  setenv("DISPLAY", display.c_str(), 1);
  setenv("GDK_BACKEND", "x11", 1);

  char binary[] = VANTREL_BINARY;
  char* argv[] = {binary, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 goes to /dev/null, which keeps the program's warnings out of the test output.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, binary, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  Display* dpy = XOpenDisplay(display.c_str());
  ASSERT_NE(dpy, nullptr);
  Window w = find_mapped(dpy, "Vantrel", std::chrono::seconds(20));
  ASSERT_NE(w, 0u) << "no mapped window titled Vantrel";
  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(dpy, w, &attrs));
  EXPECT_EQ(attrs.width, 1180);
  EXPECT_EQ(attrs.height, 900);

  ask_to_close(dpy, w);
  int status = -1;
  pid_t done = 0;
  // Up to 100 polls of 50 ms, about 5 seconds in all; with WNOHANG, waitpid gives 0 while the
  // child still runs.
  for (int i = 0; i < 100 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    // Killed and then reaped, so a program that hangs doesn't outlive the test or stay behind as a
    // zombie.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "the program kept running after its window was closed";
  } else {
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  XCloseDisplay(dpy);
}
