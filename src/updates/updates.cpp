#include "updates/updates.h"

#include "app/command_bodies.h"
#include "updates/messages.h"

namespace vantrel::updates {

namespace {

// The page may call none of its commands (the permission table grants none); the updater's
// work is reached through the application's own commands.
class UpdaterPlugin final : public Plugin {
 public:
  std::string name() const override { return kPluginName; }
  bool handle(const std::string&, CommandRequest&, App&) override { return false; }
};

}  // namespace

std::unique_ptr<Plugin> make_plugin() { return std::make_unique<UpdaterPlugin>(); }

}  // namespace vantrel::updates

namespace vantrel::commands {

Answer check_update(App&) { return Answer::failure(updates::text::kNotInThisBuild); }
Answer install_update(App&, const std::string&) { return Answer::failure(updates::text::kNotInThisBuild); }

}  // namespace vantrel::commands
