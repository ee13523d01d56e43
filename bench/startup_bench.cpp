// Start-up time: from starting the process to its window being mapped on the X server, for
// Vantrel and for a bare GTK window of the same size (the native peer), in the same run.
// Run under an X server: xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/startup_bench
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int run_peer(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Peer");
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 900);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

bool has_title(Display* dpy, Window w, const char* title) {
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
  }
  return false;
}

// Milliseconds from spawning `argv` until a window titled `title` is mapped.
// Windows may vanish between their event and our question about them.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

double time_to_map(const std::vector<std::string>& args, const char* title) {
  XSetErrorHandler(ignore_x_errors);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "no X display (run under xvfb-run)\n");
    std::exit(2);
  }
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, False);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(2);
  }
  double ms = -1;
  const auto deadline = start + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    if (!XPending(dpy)) {
      usleep(200);
      continue;
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == MapNotify && has_title(dpy, ev.xmap.window, title)) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
  XCloseDisplay(dpy);
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--peer") return run_peer(argc, argv);
  const std::string vantrel = argc > 1 ? argv[1] : VANTREL_BINARY;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) < 0) return 2;

  std::vector<double> app, peer;
  for (int i = 0; i < runs; ++i) {
    peer.push_back(time_to_map({self, "--peer"}, "Peer"));
    app.push_back(time_to_map({vantrel}, "Vantrel"));
  }
  const double a = median(app), p = median(peer);
  std::printf("process start -> window mapped (median of %d)\n", runs);
  std::printf("  vantrel        %8.1f ms\n", a);
  std::printf("  bare GTK window %7.1f ms\n", p);
  std::printf("  ratio vantrel / bare GTK window: %.2f\n", p > 0 ? a / p : 0.0);
  return 0;
}
