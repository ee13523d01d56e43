#pragma once
// Building and running the application on the platform's backend.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window_shell/builder.h"
#include "window_shell/context.h"

namespace vantrel {

struct ShellOptions {
  // Only then may WebDriver drive the window.
  bool automation = false;
  // The page script injected at document start into the shell's own pages; every
  // kChannelKeyPlaceholder in it becomes the run's channel key.
  std::string page_script;
  // The program's arguments, for a restart.
  std::vector<std::string> argv;
  // Directory of the web process extension (empty: none).
  std::string web_extension_dir;
  // Seam for tests: runs just before a window is created; a failure stops the program as a
  // window that could not be created.
  std::function<Result<void>()> before_window;
  // Runs once every configured window exists.
  std::function<void()> windows_ready;
};

class Application {
 public:
  virtual ~Application() = default;
  // Runs the event loop and creates the configured windows once it is ready. Never returns:
  // the loop ends the process. A window that cannot be created is handed to `on_setup_failure`.
  [[noreturn]] virtual void run(std::function<void(const std::string&)> on_setup_failure) = 0;
};

// Implemented by the backend. Fails when the event loop, the menu or a plugin cannot be set up.
Result<std::unique_ptr<Application>> build_application(Builder builder,
                                                       std::shared_ptr<const ApplicationContext> context,
                                                       ShellOptions options, int& argc, char**& argv);

}  // namespace vantrel
