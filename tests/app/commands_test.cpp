#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/commands.h"
#include "app/context.h"
#include "export_files/export_directories.h"
#include "fake_app.h"
#include "native_media_plugin.h"
#include "source_files/source_files.h"
#include "updates/updates.h"

using namespace vantrel;
using namespace vantrel::testing_support;

namespace {

// The program's table and permission table, over bodies that say what reached them.
struct Fixture {
  CommandBodies bodies;
  std::unique_ptr<FakeApp> app;
  std::atomic<int> picks{0};
  std::thread::id reader_thread;
  Answers* concurrent = nullptr;

  Fixture() {
    bodies.check_update = [](App&) { return Answer::null(); };
    bodies.install_update = [](App&, const std::string& v) { return Answer::json("install " + v); };
    bodies.read_source_file = [this](SourceFiles&, const std::string& t) {
      reader_thread = std::this_thread::get_id();
      return Answer::raw({std::uint8_t(t.size())});
    };
    bodies.write_export_file = [](ExportDirectories&, const std::string& t, const std::string& n,
                                  std::vector<std::uint8_t> b, const std::string& c) {
      return Answer::json({t, n, b.size(), c});
    };
    bodies.pick_source_files = [this](App&, SourceFiles&) {
      // The first call waits until a later one has answered: answers may come in any order.
      if (picks.fetch_add(1) == 0 && concurrent) {
        for (int i = 0; i < 500 && concurrent->count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Answer::json("first");
      }
      return Answer::json("second");
    };
    bodies.reveal_source_file = [](SourceFiles&, const std::string& t) { return Answer::json("reveal " + t); };
    bodies.set_crash_reporting = [](bool e) { return Answer::json(e); };
    bodies.release_source_file = [](SourceFiles&, const std::string&) -> Answer { throw std::runtime_error("boom"); };
    bodies.pick_export_directory = [](App&, ExportDirectories&) { return Answer::null(); };
    bodies.crash_reporting_enabled = [] { return Answer::json(true); };

    Builder b;
    b.plugin(updates::make_plugin());
    EXPECT_TRUE(b.manage(std::make_shared<ExportDirectories>(), "ExportDirectories").ok());
    EXPECT_TRUE(b.manage(std::make_shared<SourceFiles>(), "SourceFiles").ok());
    b.invoke_handler([this](App& a, CommandRequest& r) { return dispatch_with(bodies, a, r); });
    b.plugin(native_media::make_plugin());
    app = std::make_unique<FakeApp>(std::move(b), build_configuration());
    EXPECT_TRUE(app->core.initialize_plugins(*app).ok());
  }

  // The answer's text: the error sentence, or the JSON value in angle brackets.
  std::string ask(const std::string& name, const std::string& body = "{}") {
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
  for (const char* name : {"Check_update", "check_update ", " check_update", "check-update", "CRASH_REPORTING_ENABLED",
                           "read-source-file", "pick_source_file", "pick_source_filess", "", "plugin"}) {
    EXPECT_EQ(f.ask(name), "Command " + std::string(name) + " not found") << '"' << name << '"';
  }
  EXPECT_EQ(f.ask("check_update"), "<null>");
}

TEST(CommandTable, ArgumentsAreReadInTableOrder) {
  Fixture f;
  struct Case {
    const char* name;
    const char* body;
    std::string expected;
  } cases[] = {
      {"write_export_file", R"({"token":"t","name":"a.mp4","bytes":[1,2,3],"conflict":"skip","extra":1})",
       R"(<["t","a.mp4",3,"skip"]>)"},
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
      {"set_crash_reporting", R"({"enabled":"true"})",
       "invalid args `enabled` for command `set_crash_reporting`: invalid type: string \"true\", expected a boolean"},
      {"set_crash_reporting", R"({"enabled":false})", "<false>"},
      {"crash_reporting_enabled", R"({"extra":"ignored","bytes":[1]})", "<true>"},
      {"reveal_source_file", R"({"token":7})",
       "invalid args `token` for command `reveal_source_file`: invalid type: integer `7`, expected a string"},
      {"install_update", R"({})",
       "invalid args `version` for command `install_update`: command install_update missing required key version"},
      {"install_update", R"({"version":"3.1.0"})", R"(<"install 3.1.0">)"},
      {"read_source_file", R"({"token":"abc"})", "<bytes 1>"},
      {"release_source_file", R"({"token":"t"})", "boom"},  // a failing body answers, the shell goes on
  };
  for (const auto& c : cases) EXPECT_EQ(f.ask(c.name, c.body), c.expected) << c.name << " " << c.body;
  EXPECT_NE(f.reader_thread, std::this_thread::get_id());
}

TEST(CommandTable, PluginCommandsOutsideTheGrantsAreRefused) {
  Fixture f;
  for (const char* name :
       {"plugin:updater|check", "plugin:updater|download", "plugin:updater|install", "plugin:updater|download_and_install",
        "plugin:native-media|pick_media", "plugin:native-media|load_fixture", "plugin:native-media|thumbnail",
        "plugin:native-media|read_media", "plugin:native-media|export_clip", "plugin:native-media|cancel_export",
        "plugin:native-media|release_export", "plugin:native-media|store_export", "plugin:native-media|preview_media",
        "plugin:native-media|share_export", "plugin:native-media|save_to_photos", "plugin:native-media|Get_platform",
        "plugin:window|close", "plugin:event|emit", "plugin:app|version"}) {
    EXPECT_EQ(f.ask(name), "Command " + std::string(name) + " not allowed by ACL");
  }
  EXPECT_EQ(f.ask("plugin:native-media|get_platform", R"({"payload":{}})"), R"(<{"available":false}>)");
  // The error-report bridge is registered only while reporting runs.
  EXPECT_EQ(f.ask("plugin:sentry|envelope", "{}"), "plugin sentry not found");
}

TEST(CommandTable, MainThreadCommandsAnswerBeforeDispatchReturns) {
  Fixture f;
  Answers answers;
  f.app->core.route(*f.app, request("reveal_source_file", R"({"token":"t"})", answers.responder("r")));
  EXPECT_EQ(answers.count(), 1u);
}

TEST(CommandTable, TaskCommandsRunConcurrentlyAndAnswerInAnyOrder) {
  Fixture f;
  Answers answers;
  f.concurrent = &answers;
  f.app->core.route(*f.app, request("pick_source_files", "{}", answers.responder("one")));
  // The first task is still waiting; dispatch came back at once and takes the next request.
  f.app->core.route(*f.app, request("pick_source_files", "{}", answers.responder("two")));
  auto got = answers.wait_for(2);
  ASSERT_EQ(got.size(), 2u);
  // Whichever task the pool started first waited for the other to answer.
  EXPECT_EQ(got[0].second.value, "second");
  EXPECT_EQ(got[1].second.value, "first");
  EXPECT_NE(got[0].first, got[1].first);
}
