/*
 * Captures events through the program's own client options and reads back what a recorder received
 * in place of the network. Events enter by three ways: directly on the client, through the free
 * capture_event that uses the client bound at that moment, and through plugin commands as a page
 * would send them. They all leave through the same client, so the tests compare what went in with
 * what is left after scrubbing. The bound client is shared by the whole process, so tests that
 * bind one unbind it again.
 */
#include "crash_reporting/client.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <stdexcept>

#include "crash_reporting/bridge_plugin.h"
#include "crash_reporting/crash_reporting.h"
#include "crash_reporting/panic.h"
#include "fake_app.h"
#include "recorder.h"

namespace vantrel::crash_reporting {
namespace {

using namespace std::chrono_literals;

// Both labels are fixed, so the tags that content_process_event builds from them can be compared
// exactly.
class StubWebView final : public WebView {
 public:
  std::string label() const override { return "main"; }
  std::string window_label() const override { return "main"; }
  Result<void> reload() override { return {}; }
};

// The program's own client options around a recorder instead of the network.
struct ProgramClient {
  // Declared before the client, so it is destroyed after this struct lets go of the client, whose
  // transport posts to it.
  testing::Recorder recorder;
  std::shared_ptr<SentryBridge> bridge = std::make_shared<SentryBridge>(BridgeOptions{});
  std::shared_ptr<Client> client;

  ProgramClient() {
    auto options = client_options("https://0123456789abcdef0123456789abcdef@127.0.0.1:1/42");
    options.transport = std::make_shared<EventTransportFactory>(recorder.post());
    // The same bridge also serves command(), so what a page command leaves in it can take effect
    // on this client's events.
    options.integrations = {bridge};
    client = std::make_shared<Client>(std::move(options));
  }
  // Waits up to five seconds for the client to hand over its events; reading the recorder without
  // the flush could miss some.
  std::vector<Event> sent() {
    EXPECT_TRUE(client->flush(5s));
    return recorder.events();
  }
  // Runs one bridge command with this client bound for just that call. The handler gets the bare
  // name, while the request carries the prefixed one that argument errors quote. The responder
  // writes into a local variable, so the handler must answer before it returns.
  Answer command(const char* name, const Json& args) {
    CommandRequest request;
    request.name = std::string("plugin:sentry|") + name;
    request.args = CommandArgs::from_json(args);
    Answer answer;
    request.responder = std::make_shared<CallbackResponder>([&](Answer a) { answer = std::move(a); });
    BridgePlugin plugin(bridge);
    vantrel::testing::FakeApp app;
    bind_client(client);
    EXPECT_TRUE(plugin.handle(name, request, app));
    bind_client(nullptr);
    return answer;
  }
};

TEST(Client, EveryEventCarriesReleaseEnvironmentAndImagesButNoBreadcrumb) {
  ProgramClient p;
  p.client->add_breadcrumb({{"message", "clicked"}});
  p.client->capture_event({{"message", "one"}});
  // This event brings its own breadcrumbs, to show that they are dropped as well as those added to
  // the client.
  p.client->capture_event({{"level", "warning"}, {"breadcrumbs", {{"values", {{{"message", "b"}}}}}}});
  auto events = p.sent();
  ASSERT_EQ(events.size(), 2u);
  for (const auto& e : events) {
    EXPECT_EQ(e["release"], "vantrel-next@3.0.1");
    EXPECT_EQ(e["environment"], "production");
    EXPECT_EQ(e["platform"], "native");
    EXPECT_TRUE(std::regex_match(e["event_id"].get<std::string>(), std::regex("[0-9a-f]{32}")));
    EXPECT_FALSE(e.contains("breadcrumbs"));
    // The fixed text replaces the caller's message, and the second event gets it although it had
    // none.
    EXPECT_EQ(e["message"], "Application error");
    const auto& images = e["debug_meta"]["images"];
    ASSERT_FALSE(images.empty());
    // Only the last component of each path is sent.
    for (const auto& image : images) EXPECT_EQ(image["code_file"].get<std::string>().find('/'), std::string::npos);
  }
  EXPECT_EQ(events[1]["level"], "warning");
}

TEST(Client, TheProcessImagesNameTheExecutableWithItsBuildId) {
  auto images = debug_images();
  ASSERT_FALSE(images.empty());
  char self[4096];
  auto n = readlink("/proc/self/exe", self, sizeof self);
  // readlink writes no terminating zero, so the string is built from the returned length. The full
  // path is expected here because debug_images is called directly, without the client that cuts it
  // to its last component.
  EXPECT_EQ(images[0]["code_file"], std::string(self, static_cast<std::size_t>(n)));
  EXPECT_EQ(images[0]["type"], "symbolic");
  auto code_id = images[0].value("code_id", "");
  // Eight or more bytes as pairs of lowercase hex digits, which the substrings below rely on.
  EXPECT_TRUE(std::regex_match(code_id, std::regex("([0-9a-f]{2}){8,}"))) << code_id;
  // The debug id is the build-id's first 16 bytes with the first three fields byte-swapped.
  auto id = images[0]["debug_id"].get<std::string>();
  // A code id that starts with 01020304 gives a debug id that starts with 04030201.
  EXPECT_EQ(id.substr(0, 8), code_id.substr(6, 2) + code_id.substr(4, 2) + code_id.substr(2, 2) + code_id.substr(0, 2));
  // In the dashed form 8-4-4-4-12 the fourth group starts at character 19. It holds bytes 8 and 9
  // in their own order, found at character 16 of the undashed code id.
  EXPECT_EQ(id.substr(19, 4), code_id.substr(16, 4));
  // Finding the C library shows that the list covers loaded libraries too, not just the
  // executable.
  bool libc = false;
  for (const auto& image : images) libc |= image["code_file"].get<std::string>().find("libc.so") != std::string::npos;
  EXPECT_TRUE(libc);
}

TEST(Client, AClosedClientSendsNothing) {
  ProgramClient p;
  EXPECT_TRUE(p.client->close(1s));
  // An empty id tells the caller that the event was not taken.
  EXPECT_EQ(p.client->capture_event({{"message", "late"}}), "");
  EXPECT_TRUE(p.recorder.requests().empty());
}

TEST(Client, WithoutACurrentClientCapturingDoesNothing) {
  // Clears the process-wide client first, so the result does not depend on which test ran before.
  bind_client(nullptr);
  EXPECT_EQ(capture_event({{"message", "x"}}), "");
}

TEST(Panic, TheFatalEventNamesTheExceptionAndTheStack) {
  Event event;
  try {
    throw std::runtime_error("lost /home/me/a.mp4");
  } catch (...) {
    // Takes no argument, so it has to run inside the handler, while the exception is still the
    // current one.
    event = panic_event();
  }
  EXPECT_EQ(event["level"], "fatal");
  const auto& exception = event["exception"]["values"][0];
  EXPECT_EQ(exception["type"], "std::runtime_error");
  EXPECT_EQ(exception["value"], "lost /home/me/a.mp4");
  EXPECT_EQ(exception["mechanism"]["handled"], false);
  EXPECT_GT(exception["stacktrace"]["frames"].size(), 2u);
  EXPECT_TRUE(exception["stacktrace"]["frames"].back().contains("instruction_addr"));

  // Through the program's client the free text is gone and the type stays.
  ProgramClient p;
  p.client->capture_event(event);
  auto sent = p.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["exception"]["values"][0]["type"], "std::runtime_error");
  EXPECT_FALSE(sent[0]["exception"]["values"][0].contains("value"));
  EXPECT_FALSE(sent[0].contains("message"));
}

TEST(Bridge, PageEventsArePreparedAndScrubbedLikeNativeOnes) {
  ProgramClient p;
  // Holds each kind of data the scrub must handle: a request, a user, breadcrumbs, an exception
  // text and a script address with query and fragment.
  const std::string page_event =
      R"({"event_id":"0123456789abcdef0123456789abcdef","platform":"javascript","environment":"production",)"
      R"("request":{"url":"vantrel://localhost/index.html","headers":{"User-Agent":"x"}},)"
      R"("exception":{"values":[{"type":"TypeError","value":"x is undefined","stacktrace":{"frames":[)"
      R"({"filename":"vantrel://localhost/assets/index-D1RXY0-6.js?v=3#L1","function":"go","lineno":1,"colno":9}]}}]},)"
      R"("breadcrumbs":[{"category":"ui.click","message":"button#export"}],"user":{"ip_address":"{{auto}}"}})";
  const std::string envelope =
      "{\"event_id\":\"0123456789abcdef0123456789abcdef\",\"sdk\":{\"name\":\"sentry.javascript.browser\"}}\n"
      "{\"type\":\"event\"}\n" +
      page_event + "\n";
  EXPECT_EQ(p.command("envelope", {{"envelope", envelope}}).kind, Answer::Kind::Json);
  // An envelope without an event and text that is no envelope are both answered with null, not
  // with an error. Neither adds an event, so the count below stays at one.
  EXPECT_EQ(p.command("envelope", {{"envelope", "{}\n{\"type\":\"session\"}\n{\"sid\":\"s\"}\n"}}).value, nullptr);
  EXPECT_EQ(p.command("envelope", {{"envelope", "garbage"}}).value, nullptr);
  auto events = p.sent();
  ASSERT_EQ(events.size(), 1u);
  const auto& e = events[0];
  // The page's own id is kept, so the id the page knows still names the event that was sent.
  EXPECT_EQ(e["event_id"], "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(e["release"], "vantrel-next@3.0.1");
  EXPECT_FALSE(e.contains("request"));
  EXPECT_FALSE(e.contains("user"));
  EXPECT_FALSE(e.contains("breadcrumbs"));
  const auto& frame = e["exception"]["values"][0]["stacktrace"]["frames"][0];
  EXPECT_EQ(frame["filename"], "index-D1RXY0-6.js");
  EXPECT_EQ(frame["abs_path"], "app:///assets/index-D1RXY0-6.js");
  EXPECT_FALSE(e["exception"]["values"][0].contains("value"));
}

TEST(Bridge, TheScopeGivesContextsButNeverUserTagsOrExtra) {
  ProgramClient p;
  Json scope = {{"user", {{"id", "u1"}, {"email", "me@example.com"}}},
                {"tags", {{"file", "holiday.mp4"}}},
                {"extra", {{"path", "/home/me"}}},
                {"contexts", {{"app", {{"app_name", "Vantrel"}}}, {"device", {{"name", "my-laptop"}}}}}};
  EXPECT_EQ(p.command("scope", {{"scope", scope}}).kind, Answer::Kind::Json);
  EXPECT_EQ(p.command("breadcrumb", {{"breadcrumb", {{"message", "clicked"}}}}).kind, Answer::Kind::Json);
  p.client->capture_event({{"message", "m"}});
  auto events = p.sent();
  ASSERT_EQ(events.size(), 1u);
  const auto& e = events[0];
  EXPECT_FALSE(e.contains("user"));
  EXPECT_FALSE(e.contains("tags"));
  EXPECT_FALSE(e.contains("extra"));
  EXPECT_FALSE(e.contains("breadcrumbs"));
  // Contexts pass through field by field: the app name stays, the device loses just its name, and
  // the os entry is present although the scope gave none.
  EXPECT_EQ(e["contexts"]["app"]["app_name"], "Vantrel");
  EXPECT_FALSE(e["contexts"]["device"].contains("name"));
  EXPECT_EQ(e["contexts"]["os"]["name"], "Linux");
}

TEST(Bridge, CommandsAnswerArgumentErrors) {
  ProgramClient p;
  EXPECT_EQ(p.command("envelope", Json::object()).error,
            "invalid args `envelope` for command `plugin:sentry|envelope`: command plugin:sentry|envelope missing "
            "required key envelope");
  EXPECT_EQ(p.command("scope", Json::object()).kind, Answer::Kind::Error);
}

TEST(Bridge, ADeadContentProcessIsOneWarning) {
  ProgramClient p;
  StubWebView view;
  bind_client(p.client);
  capture_event(content_process_event(view));
  // Unbinding here is fine because p still holds the client that sent() flushes.
  bind_client(nullptr);
  auto events = p.sent();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["level"], "warning");
  // The scrub takes the message's free text and the labels' tags like every other one.
  EXPECT_EQ(events[0]["message"], "Application error");
  EXPECT_FALSE(events[0].contains("tags"));
  // Built again without a client, the event still has the text and tags, so it was the client that
  // removed them above.
  EXPECT_EQ(content_process_event(view)["message"], "'webview' process exited with 'abnormal-exit'");
  EXPECT_EQ(content_process_event(view)["tags"], Json({{"webview", "main"}, {"window", "main"}}));
}

TEST(Bridge, InjectsTheConfiguredScript) {
  SentryBridge on(BridgeOptions{true, false, "console.log(1);", ""});
  // Position 0 means the options are assigned before the configured script, which can therefore
  // read them when it runs.
  EXPECT_EQ(on.page_script().find("window.__VANTREL_SENTRY_OPTIONS__ = {\"dsn\":\"\",\"debug\":false"), 0u);
  EXPECT_NE(on.page_script().find("console.log(1);"), std::string::npos);
  // Differs from the first bridge only in the leading flag, which alone turns the injected script
  // off.
  SentryBridge off(BridgeOptions{false, false, "console.log(1);", ""});
  EXPECT_EQ(off.page_script(), "");
}

}  // namespace
}  // namespace vantrel::crash_reporting
