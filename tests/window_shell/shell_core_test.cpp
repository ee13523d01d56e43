/*
 * Exercises the core that sits between a page and its plugins: building, permission checks,
 * routing and event listeners. Most tests build an application with chosen grants, route a request
 * by name and compare the answer as one string, which covers values and errors alike. Listener
 * state lives in the core and is changed by the `event` plugin's commands, so the event test looks
 * at it directly after routing. Delivery scripts, listener cleanup and window patterns are tested
 * without an application.
 */
#include <gtest/gtest.h>

#include "fake_shell_app.h"
#include "window_shell/events.h"
#include "window_shell/messages.h"

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Answers every command it knows with its own name and the order it was built in.
class NamedPlugin final : public Plugin {
 public:
  // `init_log` is borrowed and may be null; when given, it must outlive the plugin's
  // initialisation.
  NamedPlugin(std::string name, std::string tag, std::vector<std::string>* init_log = nullptr)
      : name_(std::move(name)), tag_(std::move(tag)), init_log_(init_log) {}
  std::string name() const override { return name_; }
  Result<void> initialize(App&) override {
    if (init_log_) init_log_->push_back(tag_);
    return {};
  }
  bool handle(const std::string& command, CommandRequest& r, App&) override {
    // Returning false leaves the request unanswered and tells the router that the command is
    // unknown here, which the routing test sees as "Command unknown not found".
    if (command != "known") return false;
    r.answer(Answer::json(tag_));
    return true;
  }

 private:
  std::string name_, tag_;
  std::vector<std::string>* init_log_;
};

ApplicationContext context_granting(std::vector<std::string> commands) {
  ApplicationContext ctx;
  std::vector<Grant> grants;
  // Each grant covers the window `main` only, which is why the same command sent from `other` is
  // refused.
  for (auto& c : commands) grants.push_back({c, "main", true});
  ctx.permissions = PermissionTable({}, std::move(grants));
  return ctx;
}

// Routes one request and folds its outcome into a string. Errors come back bare and values as JSON
// inside angle brackets, so the string g reads `<"g">` with its quotes and cannot be confused with
// an error text.
std::string error_of(FakeShellApp& app, const std::string& name, const std::string& body = "{}",
                     const std::string& window = "main", bool local = true) {
  Answers answers;
  app.core.route(app, request(name, body, answers.responder(name), window, local));
  auto got = answers.wait_for(1);
  // Guards the indexing below when the wait ends with nothing received.
  if (got.empty()) return "<no answer>";
  return got[0].second.kind == Answer::Kind::Error ? got[0].second.error : "<" + got[0].second.value.dump() + ">";
}

}  // namespace

TEST(Builder, SameNameReplacesInPlaceAndPluginsInitialiseInOrder) {
  std::vector<std::string> log;
  Builder b;
  b.plugin(std::make_unique<NamedPlugin>("a", "a1", &log));
  b.plugin(std::make_unique<NamedPlugin>("b", "b1", &log));
  // This takes over the slot of the first `a`, ahead of `b`. The replaced plugin is never
  // initialised, so `a1` is missing from the log.
  b.plugin(std::make_unique<NamedPlugin>("a", "a2", &log));
  EXPECT_EQ(b.plugin_names(), (std::vector<std::string>{"a", "b"}));
  FakeShellApp app(std::move(b), context_granting({"plugin:a|known"}));
  ASSERT_TRUE(app.core.initialize_plugins(app).ok());
  EXPECT_EQ(log, (std::vector<std::string>{"a2", "b1"}));
  // `event` comes first although the builder was never given it; the core supplies it.
  EXPECT_EQ(app.core.plugin_names(), (std::vector<std::string>{"event", "a", "b"}));
  EXPECT_EQ(error_of(app, "plugin:a|known"), "<\"a2\">");
}

TEST(Builder, ManagingATypeTwiceIsRefused) {
  Builder b;
  EXPECT_TRUE(b.manage(std::make_shared<int>(1), "i32").ok());
  // The type is what counts: a different int value is still refused, while the std::string below
  // is accepted.
  auto again = b.manage(std::make_shared<int>(2), "i32");
  EXPECT_EQ(again.error(), "state for type 'i32' is already being managed");
  EXPECT_TRUE(b.manage(std::make_shared<std::string>("x"), "String").ok());
}

TEST(Routing, PluginCommandsPassThePermissionTableFirst) {
  Builder b;
  b.plugin(std::make_unique<NamedPlugin>("granted", "g"));
  // `unknown` and `absent` are granted on purpose. Without the grants their requests would stop at
  // the permission check and never reach the two "not found" answers.
  FakeShellApp app(std::move(b),
                   context_granting({"plugin:granted|known", "plugin:granted|unknown", "plugin:absent|x"}));
  struct Case {
    std::string name, window;
    bool local;
    std::string expected;
  } cases[] = {
      {"plugin:granted|known", "main", true, "<\"g\">"},
      {"plugin:granted|known", "other", true, "Command plugin:granted|known not allowed by ACL"},
      {"plugin:granted|known", "main", false, "Command plugin:granted|known not allowed by ACL"},
      {"plugin:granted|other", "main", true, "Command plugin:granted|other not allowed by ACL"},
      {"plugin:granted|unknown", "main", true, "Command unknown not found"},
      {"plugin:absent|x", "main", true, "plugin absent not found"},
      {"no_such_command", "main", true, "Command no_such_command not found"},
  };
  // The last row has no plugin prefix and no grant, yet it is answered as not found rather than as
  // not allowed.
  for (const auto& c : cases) EXPECT_EQ(error_of(app, c.name, "{}", c.window, c.local), c.expected) << c.name;
}

TEST(Events, ListenUnlistenAndTheNameRule) {
  FakeShellApp app(Builder{}, context_granting({"plugin:event|listen", "plugin:event|unlisten"}));
  const std::string listen = "plugin:event|listen";
  // The answer is the listener's id, counted from 1, and is separate from the page's `handler`
  // number 7. Unlistening further down uses the id.
  EXPECT_EQ(error_of(app, listen, R"({"event":"vantrel-source-drop","target":{"kind":"Any"},"handler":7})"), "<1>");
  EXPECT_EQ(
      error_of(app, listen, R"({"event":"a/b:c_d-1","target":{"kind":"WebviewWindow","label":"main"},"handler":8})"),
      "<2>");
  for (const char* bad : {"has space", "dot.ted", "", "ünï"}) {
    // Building the body as JSON and dumping it takes care of the quoting, including for the
    // non-ASCII name.
    Json body = {{"event", bad}, {"target", {{"kind", "Any"}}}, {"handler", 1}};
    EXPECT_EQ(error_of(app, listen, body.dump()), shell_text::invalid_event_name(bad)) << bad;
  }
  EXPECT_EQ(error_of(app, listen, R"({"target":{"kind":"Any"},"handler":1})"),
            "invalid args `event` for command `listen`: command listen missing required key event");

  auto to_main = app.core.listeners().matching("main", "vantrel-source-drop");
  ASSERT_EQ(to_main.size(), 1u);
  EXPECT_EQ(to_main[0].handler, 7u);
  EXPECT_EQ(app.core.listeners().matching("main", "a/b:c_d-1").size(), 1u);
  // The second listener named the label `main`, so a window called `other` gets nothing, whereas
  // the Any target matches both windows.
  EXPECT_EQ(app.core.listeners().matching("other", "a/b:c_d-1").size(), 0u);            // label target
  EXPECT_EQ(app.core.listeners().matching("other", "vantrel-source-drop").size(), 1u);  // Any

  EXPECT_EQ(error_of(app, "plugin:event|unlisten", R"({"event":"vantrel-source-drop","eventId":1})"), "<null>");
  EXPECT_TRUE(app.core.listeners().matching("main", "vantrel-source-drop").empty());
}

TEST(Events, DeliveryScriptCallsThePageCallback) {
  Listener l{3, "vantrel-source-drop", {}, 42, "main"};
  // The script first tests that the internals object exists, so a page without it ignores the
  // event. The lone byte 0xFF is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD,
  // instead of making serialisation fail.
  EXPECT_EQ(
      event_delivery_script(l, Json::array({{{"token", "t"}, {"name", "a\xff.mp4"}}})),
      "window.__VANTREL_INTERNALS__ && window.__VANTREL_INTERNALS__.runCallback(42, "
      "{\"event\":\"vantrel-source-drop\",\"id\":3,\"payload\":[{\"token\":\"t\",\"name\":\"a\xEF\xBF\xBD.mp4\"}]});");
}

TEST(Events, ANewPageForgetsTheListenersOfTheOldOne) {
  EventListeners listeners;
  listeners.add("e", {}, 1, "main");
  listeners.add("e", {}, 2, "other");
  // Removal goes by the webview that registered the listener, the last argument of `add`. Both
  // targets are empty, so the query from window `x` would otherwise find the two of them.
  listeners.forget_webview("main");
  auto left = listeners.matching("x", "e");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].handler, 2u);
}

TEST(Permissions, WindowPatternsAreGlobs) {
  EXPECT_TRUE(glob_matches("main", "main"));
  EXPECT_FALSE(glob_matches("main", "main2"));
  EXPECT_TRUE(glob_matches("*", "anything"));
  // The star may cover several characters, here `iii`, but the pattern must match the whole name:
  // `mains` fails because it goes on after the `n`.
  EXPECT_TRUE(glob_matches("ma*n", "maiiin"));
  EXPECT_FALSE(glob_matches("ma*n", "mains"));
}
