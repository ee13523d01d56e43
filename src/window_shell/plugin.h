#pragma once
// A plugin of the window shell: registered by name, initialised in registration order, and
// handed the plugin commands addressed to it ("plugin:" + name + "|" + command) once the
// permission table has allowed them.
#include <string>

#include "window_shell/command.h"

namespace vantrel {

class App;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  // Script the plugin injects at document start into the shell's own pages, after the shell's
  // page internals (empty: none).
  virtual std::string page_script() const { return {}; }
  // Called once while the application is built; a failure stops start-up.
  virtual Result<void> initialize(App&) { return {}; }
  // Takes the request and answers it (now or later), or answers false for a command it does
  // not know; the shell then answers "Command {} not found".
  virtual bool handle(const std::string& command, CommandRequest& request, App& app) = 0;
};

}  // namespace vantrel
