// The plugin as the page reaches it: through the shell's routing with the program's own
// configuration and permission table.
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/context.h"
#include "fake_shell_app.h"
#include "native_media_plugin.h"

using namespace vantrel;
using namespace vantrel::testing;

namespace {

constexpr const char* kRefusal = "Native mobile media is available only on iOS and Android";

// The plugin's commands other than get_platform. The first test expects the permission table to
// stop them, the second grants them and expects the plugin's own refusal.
const char* const kOthers[] = {"pick_media",    "load_fixture",  "thumbnail",      "read_media",
                               "export_clip",   "cancel_export", "release_export", "store_export",
                               "preview_media", "share_export",  "save_to_photos"};

// Plugins are initialized before the app is returned, so callers can route to it at once. The
// check is an EXPECT because a fatal assertion cannot be used in a function that returns a value.
std::unique_ptr<FakeShellApp> program_app(ApplicationContext context) {
  Builder builder;
  builder.invoke_handler(dispatch_command);
  builder.plugin(native_media::make_plugin());
  auto app = std::make_unique<FakeShellApp>(std::move(builder), std::move(context));
  EXPECT_TRUE(app->core.initialize_plugins(*app).ok());
  return app;
}

// The answer as text: an error's sentence, or a JSON value in angle brackets.
std::string answer_of(FakeShellApp& app, const std::string& name, const std::string& body,
                      const std::string& window = "main", bool local = true) {
  Answers answers;
  app.core.route(app, request(name, body, answers.responder(name), window, local));
  auto got = answers.wait_for(1);
  // A command that stays silent gives this text, so it shows up as an ordinary mismatch in the
  // caller's comparison.
  if (got.empty()) return "<no answer>";
  const Answer& a = got[0].second;
  // The brackets keep a value apart from an error with the same text: the JSON answer
  // {"available":false} becomes <{"available":false}>.
  return a.kind == Answer::Kind::Error ? a.error : "<" + a.value.dump() + ">";
}

// Takes the full name with its plugin prefix, as in "Command plugin:native-media|thumbnail not
// allowed by ACL".
std::string acl(const std::string& name) { return "Command " + name + " not allowed by ACL"; }

}  // namespace

TEST(NativeMediaFromThePage, OnlyThePlatformQueryPassesThePermissionTable) {
  auto app = program_app(build_configuration());
  EXPECT_EQ(answer_of(*app, "plugin:native-media|get_platform", R"({"payload":{}})"), R"(<{"available":false}>)");
  EXPECT_EQ(answer_of(*app, "plugin:native-media|get_platform", R"({"payload":"anything"})"),
            R"(<{"available":false}>)");
  // An empty body still passes the table and fails later, in the argument check: permission does
  // not depend on the payload.
  EXPECT_EQ(answer_of(*app, "plugin:native-media|get_platform", "{}"),
            "invalid args `payload` for command `get_platform`: command get_platform missing required key payload");
  // The table is asked before the plugin, so these give the ACL sentence and never reach kRefusal.
  for (const char* command : kOthers) {
    const std::string name = std::string("plugin:native-media|") + command;
    EXPECT_EQ(answer_of(*app, name, R"({"payload":{}})"), acl(name));
  }
  // Near names are not in the table either, and the grant holds only for the shell's own pages
  // in the window `main`.
  for (const char* name : {"plugin:native-media|Get_platform", "plugin:native-media|get_platform ",
                           "plugin:Native-media|get_platform", "plugin:native-media|get-platform"}) {
    EXPECT_EQ(answer_of(*app, name, R"({"payload":{}})"), acl(name));
  }
  // Same command and body as the first check; only the window differs.
  EXPECT_EQ(answer_of(*app, "plugin:native-media|get_platform", R"({"payload":{}})", "other"),
            acl("plugin:native-media|get_platform"));
  // Back in the window `main`, with only the local-origin flag turned off.
  EXPECT_EQ(answer_of(*app, "plugin:native-media|get_platform", R"({"payload":{}})", "main", false),
            acl("plugin:native-media|get_platform"));
}

TEST(NativeMediaReachedDirectly, AnswersEveryCommandAndNotFoundForOthers) {
  // A table that lets everything through shows what the plugin itself answers.
  ApplicationContext open = build_configuration();
  std::vector<Grant> grants;
  for (const char* command : kOthers) grants.push_back({std::string("plugin:native-media|") + command, "*", false});
  // Names unknown to the plugin need grants too. Without them the answer would be the ACL
  // sentence, and the plugin's treatment of unknown names would stay hidden.
  for (const char* command : {"get_platform", "Get_platform", "get_platforms", "thumbnail_"})
    grants.push_back({std::string("plugin:native-media|") + command, "*", false});
  // Replaces the program's whole table, so every name routed below must be among the grants above.
  // The rest of the configuration stays as the program has it.
  open.permissions = PermissionTable({}, std::move(grants));
  auto app = program_app(std::move(open));

  EXPECT_EQ(answer_of(*app, "plugin:native-media|get_platform", R"({"payload":{"kind":"photo"}})"),
            R"(<{"available":false}>)");
  for (const char* command : kOthers) {
    EXPECT_EQ(answer_of(*app, std::string("plugin:native-media|") + command, R"({"payload":{"sourceId":"a"}})"),
              kRefusal)
        << command;
  }
  // The not-found sentence names the bare command, as in "Command thumbnail_ not found", whereas
  // the ACL sentence has the full name.
  for (const char* command : {"Get_platform", "get_platforms", "thumbnail_"}) {
    EXPECT_EQ(answer_of(*app, std::string("plugin:native-media|") + command, R"({"payload":{}})"),
              std::string("Command ") + command + " not found");
  }
}
