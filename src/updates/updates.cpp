/*
 * Joins the updater to the shell's plugin and command interfaces. check and install each build the
 * configuration from the application context when they run, pass it to check_update or
 * install_update, and turn the outcome into an Answer.
 */
#include "updates/updates.h"

#include <cstdio>

#include "updates/flow.h"
#include "window_shell/app.h"

namespace vantrel::updates {

namespace {

class UpdaterPlugin final : public Plugin {
 public:
  std::string name() const override { return kPluginName; }
  bool handle(const std::string&, CommandRequest&, App&) override { return false; }
};

// The updater configuration of the running program: the context's "updater" entry and version.
Result<UpdaterConfig> program_config(const App& app) {
  const ApplicationContext& context = app.context();
  UpdaterConfig config;
  auto entry = context.plugins.find(kPluginName);
  if (entry == context.plugins.end()) return fail("The updater is not configured.");
  if (auto r = read_plugin_config(*entry, config); !r) return fail(r.error());
  // read_plugin_config sets only the endpoints, the key and the signature flag, so the running
  // version has to be added here; Updater::build refuses a version that does not parse.
  config.current_version = context.identity.version;
#ifdef VANTREL_UPDATER_CA_FILE
  config.ca_file = VANTREL_UPDATER_CA_FILE;
#endif
  return config;
}

Answer check(App& app) {
  auto config = program_config(app);
  if (!config) return Answer::failure(config.error());
  auto version = check_update(*config);
  if (!version) return Answer::failure(version.error());
  // The first * opens the Result and the second the optional: a release is answered as JSON, an
  // empty optional as null.
  return *version ? Answer::json(**version) : Answer::null();
}

// Answers only a failure: after a success the program restarts.
Answer install(App& app, const std::string& version) {
  auto config = program_config(app);
  if (!config) return Answer::failure(config.error());
  auto installed = install_update(*config, version, running_installation());
  if (!installed) {
    // The page shows its own sentence for every failure; the reason is kept here.
    std::fprintf(stderr, "vantrel: %s\n", installed.error().c_str());
    return Answer::failure(installed.error());
  }
  app.restart(installed->string());
  // Reached only if restart() returns; the command then still gets an answer.
  return Answer::null();
}

}  // namespace

std::unique_ptr<Plugin> make_plugin() { return std::make_unique<UpdaterPlugin>(); }

void register_commands(CommandRegistry& commands) {
  commands.add("check_update", RunsOn::Task, [](App& app, CommandRequest& r) { r.answer(check(app)); });
  commands.add("install_update", RunsOn::Task, [](App& app, CommandRequest& r) {
    auto version = r.args.text(r.name, "version");
    // Without a usable version argument the command answers here, before the configuration is read
    // or an install begun.
    if (!version) return r.answer(Answer::failure(version.error()));
    r.answer(install(app, *version));
  });
}

}  // namespace vantrel::updates
