/*
 * Sends commands by name and JSON body through the core's route call and compares each answer,
 * flattened to one string, with an exact text. Export and source stores, the update and media
 * plugins and the built configuration are wired into a fake application. Each test builds its own
 * fixture, so tokens, files and recorded calls don't carry over; environment variables belong to
 * the whole process and do.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/commands.h"
#include "app/context.h"
#include "export_files/export_directories.h"
#include "fake_shell_app.h"
#include "native_media_plugin.h"
#include "source_files/source_files.h"
#include "test_support.h"
#include "updates/messages.h"
#include "updates/updates.h"

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// The program's command table and permission table over stores in a temporary folder: the
// export folder chosen under the token "t", the file manager recording what it shows.
struct Fixture {
  // Members are built in this order and destroyed in reverse: `sources` needs `manager` when it is
  // built, and the application goes before the folder its stores write to.
  TempDir dir;
  std::shared_ptr<RecordingFileManager> manager = std::make_shared<RecordingFileManager>();
  std::shared_ptr<SourceFiles> sources =
      std::make_shared<SourceFiles>(files::system_file_ops(), manager, files::new_token);
  std::unique_ptr<FakeShellApp> app;

  // The builder is filled first and then moved into the application, so every store, handler and
  // plugin has to be added before that; plugins are initialized last, once the application they
  // receive exists.
  Fixture() {
    auto folders = std::make_shared<ExportDirectories>(files::system_file_ops(), [] { return std::string("t"); });
    EXPECT_TRUE(folders->choose(dir.path().string()).ok());
    Builder b;
    b.plugin(updates::make_plugin());
    EXPECT_TRUE(b.manage(folders, "ExportDirectories").ok());
    EXPECT_TRUE(b.manage(sources, "SourceFiles").ok());
    b.invoke_handler(dispatch_command);
    b.plugin(native_media::make_plugin());
    // The program's configuration with an update address the updater refuses before it goes
    // to the network, so the update commands answer at once and the same everywhere.
    ApplicationContext context = build_configuration();
    context.plugins["updater"]["endpoints"] = Json::array({"http://127.0.0.1:9/vantrel/latest.json"});
    app = std::make_unique<FakeShellApp>(std::move(b), std::move(context));
    EXPECT_TRUE(app->core.initialize_plugins(*app).ok());
  }

  // Writes a file in the temporary folder and registers its path, giving back the token that the
  // source commands take in place of a path.
  std::string source_token(const std::string& name, const std::string& content) {
    return sources->register_paths({dir.file(name, content)}).value().at(0).token;
  }

  // The answer's text: the error sentence, the byte count, or the JSON value in angle brackets.
  std::string ask(const std::string& name, const std::string& body = "{}") {
    // An answer may come after route returns, so this waits for one. Errors come back bare, while
    // a string result keeps its JSON quotes inside the brackets, so the two can't be confused.
    Answers answers;
    app->core.route(*app, request(name, body, answers.responder(name)));
    auto got = answers.wait_for(1);
    if (got.empty()) return "<no answer>";
    const Answer& a = got[0].second;
    if (a.kind == Answer::Kind::Error) return a.error;
    if (a.kind == Answer::Kind::Bytes) return "<bytes " + std::to_string(a.bytes.size()) + ">";
    return "<" + a.value.dump() + ">";
  }
};

}  // namespace

TEST(CommandTable, NamesMatchExactly) {
  Fixture f;
  // Near misses in case, blanks, hyphens and the last letter all have to miss: the lookup neither
  // trims nor folds. The error repeats the name as it was sent, blanks included.
  for (const char* name : {"Check_update", "check_update ", " check_update", "check-update", "CRASH_REPORTING_ENABLED",
                           "read-source-file", "pick_source_file", "pick_source_filess", "", "plugin"}) {
    EXPECT_EQ(f.ask(name), "Command " + std::string(name) + " not found") << '"' << name << '"';
  }
  // The exact spelling gets through to the command, which then refuses the plain http address.
  EXPECT_EQ(f.ask("check_update"), updates::text::kNotHttps);
}

// The cases run in order against one fixture, and some lean on earlier ones: each crash-reporting
// query reads what the setting before it stored, and `readable` is revealed and read before it is
// released. With several keys missing, the error names the first in the table: a body with only
// token and conflict lacks name and bytes, and the answer names `name`.
TEST(CommandTable, ArgumentsAreReadInTableOrder) {
  Fixture f;
  const std::string readable = f.source_token("clip.bin", "hey");
  // The crash-report preference lives under the fixture's folder.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // With XDG_DATA_HOME unset the data folder falls back to .local/share under HOME, so both
  // variables have to change before the first command runs.
  setenv("HOME", f.dir.path().c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  struct Case {
    std::string name;
    std::string body;
    std::string expected;
  } cases[] = {
      {"write_export_file", R"({"token":"t","name":"a.mp4","bytes":[1,2,3],"conflict":"skip","extra":1})",
       R"(<"a.mp4">)"},
      {"write_export_file", R"({"token":"t","name":"a.mp4","bytes":{"0":1,"1":2},"conflict":"skip"})",
       "invalid args `bytes` for command `write_export_file`: invalid type: map, expected a sequence"},
      {"write_export_file", R"({})",
       "invalid args `token` for command `write_export_file`: command write_export_file missing required key token"},
      {"write_export_file", R"({"name":"a","conflict":"skip"})",
       "invalid args `token` for command `write_export_file`: command write_export_file missing required key token"},
      {"write_export_file", R"({"token":"t","conflict":"skip"})",
       "invalid args `name` for command `write_export_file`: command write_export_file missing required key name"},
      {"write_export_file", R"({"token":"t","name":"a","bytes":[1,256],"conflict":"skip"})",
       "invalid args `bytes` for command `write_export_file`: invalid value: integer `256`, expected u8"},
      {"write_export_file", R"({"token":"t","name":"a","bytes":[1]})",
       "invalid args `conflict` for command `write_export_file`: command write_export_file missing required key "
       "conflict"},
      {"set_crash_reporting", R"({"enabled":"true"})",
       "invalid args `enabled` for command `set_crash_reporting`: invalid type: string \"true\", expected a boolean"},
      {"set_crash_reporting", R"({"enabled":false})", "<null>"},
      {"crash_reporting_enabled", R"({"extra":"ignored","bytes":[1]})", "<false>"},
      {"set_crash_reporting", R"({"enabled":true})", "<null>"},
      {"crash_reporting_enabled", R"({})", "<true>"},
      {"set_crash_reporting", R"({"enabled":false})", "<null>"},
      {"reveal_source_file", R"({"token":7})",
       "invalid args `token` for command `reveal_source_file`: invalid type: integer `7`, expected a string"},
      {"reveal_source_file", R"({"token":")" + readable + R"("})", "<null>"},
      {"install_update", R"({})",
       "invalid args `version` for command `install_update`: command install_update missing required key version"},
      {"install_update", R"({"version":"3.1.0"})", updates::text::kNotHttps},
      {"read_source_file", R"({"token":")" + readable + R"("})", "<bytes 3>"},
      {"read_source_file", R"({"token":"abc"})", "Original location is unavailable"},
      {"read_source_file", R"({})",
       "invalid args `token` for command `read_source_file`: command read_source_file missing required key token"},
      {"release_source_file", R"({"token":false})",
       "invalid args `token` for command `release_source_file`: invalid type: boolean `false`, expected a string"},
      {"release_source_file", R"({"token":")" + readable + R"("})", "<null>"},
      {"pick_source_files", R"({})", "<[]>"},
      {"pick_export_directory", R"({})", "<null>"},
  };
  for (const auto& c : cases) EXPECT_EQ(f.ask(c.name, c.body), c.expected) << c.name << " " << c.body;
  setenv("HOME", home.c_str(), 1);
  // The last setting was false, which leaves an empty marker file; the file check that follows
  // tells an empty file from none.
  EXPECT_EQ(f.dir.slurp(".local/share/com.quillforge.vantrel/disable-crash-reports"), "");
  EXPECT_TRUE(
      std::filesystem::is_regular_file(f.dir.path() / ".local/share/com.quillforge.vantrel/disable-crash-reports"));
  EXPECT_EQ(f.dir.slurp("a.mp4"), "\x01\x02\x03");
  // One entry only: the call with token 7 failed on its argument and never reached the file
  // manager.
  EXPECT_EQ(f.manager->shown, std::vector<std::string>{(f.dir.path() / "clip.bin").string()});
}

// The updater and media plugins are registered, yet these commands of theirs are refused, so
// registering a plugin opens nothing by itself. `Get_platform` shows that grants match case too.
TEST(CommandTable, PluginCommandsOutsideTheGrantsAreRefused) {
  Fixture f;
  for (const char* name :
       {"plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
        "plugin:updater|download_and_install", "plugin:native-media|pick_media", "plugin:native-media|load_fixture",
        "plugin:native-media|thumbnail", "plugin:native-media|read_media", "plugin:native-media|export_clip",
        "plugin:native-media|cancel_export", "plugin:native-media|release_export", "plugin:native-media|store_export",
        "plugin:native-media|preview_media", "plugin:native-media|share_export", "plugin:native-media|save_to_photos",
        "plugin:native-media|Get_platform", "plugin:window|close", "plugin:event|emit", "plugin:app|version"}) {
    EXPECT_EQ(f.ask(name), "Command " + std::string(name) + " not allowed by ACL");
  }
  EXPECT_EQ(f.ask("plugin:native-media|get_platform", R"({"payload":{}})"), R"(<{"available":false}>)");
  // The error-report bridge is registered only while reporting runs.
  EXPECT_EQ(f.ask("plugin:sentry|envelope", "{}"), "plugin sentry not found");
}

TEST(CommandTable, SynchronousCommandsAnswerBeforeDispatchReturns) {
  Fixture f;
  const std::string token = f.source_token("a.mp4", "x");
  // Reveal comes first because release gives up the token. The count is taken without waiting, so
  // an answer still on its way would show as 0.
  for (const std::string name : {"reveal_source_file", "release_source_file"}) {
    Answers answers;
    f.app->core.route(*f.app, request(name, R"({"token":")" + token + R"("})", answers.responder(name)));
    EXPECT_EQ(answers.count(), 1u) << name;
  }
}
