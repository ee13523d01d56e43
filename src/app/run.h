#pragma once
// The program's start-up: assembles the window shell in a fixed order, builds the context on
// its own thread, builds the application and runs the event loop. Never returns.
#include <functional>

#include "window_shell/result.h"

namespace vantrel {

// Places where tests can make start-up fail.
enum class StartupStep {
  ContextThread,     // creating the context thread
  ContextBuild,      // inside the context thread
  ApplicationBuild,  // building the application
  Window,            // creating the window when the loop is ready
};

struct StartupSeams {
  std::function<Result<void>(StartupStep)> fail_at;
};

[[noreturn]] void run(int argc, char** argv, const StartupSeams& seams = {});

}  // namespace vantrel
