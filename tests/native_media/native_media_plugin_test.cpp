/*
 * Drives the plugin that native_media::make_plugin returns through its command handler, without a
 * window. The fixture's call() builds a request, hands it to Plugin::handle with a TestApp, and
 * returns whether the command was taken together with the answer that reached the responder. The
 * tests fix the outcomes for the twelve known commands: one JSON answer for get_platform, one
 * refusal sentence for the other eleven, and an argument error when the payload key is absent.
 * Near misses of the names must stay unhandled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "native_media_plugin.h"
#include "window_shell/app.h"

using vantrel::Answer;
using vantrel::CommandArgs;
using vantrel::CommandRequest;
using vantrel::Json;

namespace {

// Compared word for word, so a change of the plugin's sentence has to be made here too.
constexpr const char* kRefusal = "Native mobile media is available only on iOS and Android";

// Emissions are dropped and main-thread jobs run at once on the calling thread. Asking for dialogs
// aborts the process, so a command that opened one would end the test run.
class TestApp final : public vantrel::App {
 public:
  vantrel::Result<void> emit_to(const std::string&, const std::string&, const Json&) override { return {}; }
  vantrel::TaskPool& tasks() override { return pool_; }
  vantrel::Dialogs& dialogs() override { std::abort(); }
  void post_to_main(std::function<void()> job) override { job(); }
  void restart(const std::string&) override {}
  const vantrel::ApplicationContext& context() const override { return context_; }

 protected:
  vantrel::StateMap& states() override { return states_; }

 private:
  vantrel::TaskPool pool_{2, 1};
  vantrel::StateMap states_;
  vantrel::ApplicationContext context_;
};

struct Call {
  bool handled = false;
  // Filled only when `handled` is true; otherwise it keeps its default value.
  Answer answer;
};

class NativeMediaPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = vantrel::native_media::make_plugin();
    ASSERT_TRUE(plugin_->initialize(app_).ok());
  }

  Call call(const std::string& command, const char* body) {
    auto args = CommandArgs::parse(body);
    EXPECT_TRUE(args.ok()) << args.error();
    std::promise<Answer> answered;
    auto future = answered.get_future();
    CommandRequest request;
    request.name = "plugin:native-media|" + command;
    request.args = args.value();
    request.window_label = request.webview_label = "main";
    request.local_origin = true;
    // The responder writes to the local promise by reference and may run on another thread. It
    // must be called once at most: a second set_value would throw.
    request.responder =
        std::make_shared<vantrel::CallbackResponder>([&answered](Answer a) { answered.set_value(std::move(a)); });
    Call result;
    result.handled = plugin_->handle(command, request, app_);
    // The future is waited on only for a command that was taken, since a refused name is not
    // expected to answer at all.
    if (result.handled) {
      EXPECT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready) << command;
      result.answer = future.get();
    }
    return result;
  }

  TestApp app_;
  // Declared after app_, so it is destroyed first, while the app it was initialized with still
  // exists.
  std::unique_ptr<vantrel::Plugin> plugin_;
};

}  // namespace

TEST_F(NativeMediaPlugin, IsNamedNativeMedia) { EXPECT_EQ(plugin_->name(), "native-media"); }

TEST_F(NativeMediaPlugin, PlatformAnswersUnavailableWhateverThePayload) {
  // Object, string, number, null and array give the same answer: the key has to be there, but the
  // type of its value does not matter. A null payload counts as present.
  for (const char* body :
       {R"({"payload":{}})", R"({"payload":"x"})", R"({"payload":42})", R"({"payload":{"kind":"photo","n":[1,2]}})",
        R"({"payload":null})", R"({"payload":[1,2,3]})"}) {
    auto c = call("get_platform", body);
    ASSERT_TRUE(c.handled) << body;
    EXPECT_EQ(c.answer.kind, Answer::Kind::Json) << body;
    EXPECT_EQ(c.answer.value.dump(), R"({"available":false})") << body;
  }
}

TEST_F(NativeMediaPlugin, EveryOtherCommandIsRefusedWithAPlainSentence) {
  for (const char* command : {"pick_media", "load_fixture", "thumbnail", "read_media", "export_clip", "cancel_export",
                              "release_export", "store_export", "preview_media", "share_export", "save_to_photos"}) {
    for (const char* body :
         {R"({"payload":{}})", R"({"payload":{"sourceId":"a","exportId":"b","time":0}})", R"({"payload":"text"})"}) {
      auto c = call(command, body);
      ASSERT_TRUE(c.handled) << command;
      EXPECT_EQ(c.answer.kind, Answer::Kind::Error) << command;
      EXPECT_EQ(c.answer.error, kRefusal) << command << " " << body;
    }
  }
}

TEST_F(NativeMediaPlugin, MissingPayloadAnswersTheArgumentError) {
  for (const char* command : {"get_platform", "thumbnail", "save_to_photos"}) {
    // A sourceId at the top level does not stand in for the payload. For thumbnail the expected
    // text reads: invalid args `payload` for command `thumbnail`: command thumbnail missing
    // required key payload.
    auto c = call(command, R"({"sourceId":"a"})");
    ASSERT_TRUE(c.handled) << command;
    EXPECT_EQ(c.answer.kind, Answer::Kind::Error);
    EXPECT_EQ(c.answer.error, std::string("invalid args `payload` for command `") + command + "`: command " + command +
                                  " missing required key payload");
  }
}

TEST_F(NativeMediaPlugin, NamesOutsideTheTwelveAreNotHandled) {
  // Names are matched exactly: another case, a letter more or less, a space at either end, a
  // hyphen for the underscore or an empty name makes handle return false.
  for (const char* command : {"Get_platform", "GET_PLATFORM", "get_platforms", "get_platfor", "get-platform",
                              "get_platform ", " get_platform", "Thumbnail", "thumbnails", "platform", "getPlatform",
                              "save_to_photo", "save_to_photosx", ""}) {
    EXPECT_FALSE(call(command, R"({"payload":{}})").handled) << '"' << command << '"';
  }
}
