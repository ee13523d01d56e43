#include "updates/updates.h"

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

void register_commands(CommandRegistry& commands) {
  commands.add("check_update", RunsOn::Task,
               [](App&, CommandRequest& r) { r.answer(Answer::failure(text::kNotInThisBuild)); });
  commands.add("install_update", RunsOn::Task, [](App&, CommandRequest& r) {
    auto version = r.args.text(r.name, "version");
    if (!version) return r.answer(Answer::failure(version.error()));
    r.answer(Answer::failure(text::kNotInThisBuild));
  });
}

}  // namespace vantrel::updates
