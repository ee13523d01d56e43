/*
 * Runs a command registry behind a fake application and checks lookup, threading and answering. A
 * test fills the registry, starts the shell and sends requests, which travel through the core's
 * routing into `dispatch` and on to the handler. Answers are gathered in an Answers object in
 * order of arrival, and waiting on it is how a test meets work done on other threads. Registration
 * comes before `start` in these tests, and `start` must come before `send`.
 */
#include "window_shell/command_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "fake_shell_app.h"

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// A shell whose only commands are those of `commands`.
struct Shell {
  // Declared before `app` so that it is destroyed after it, since the application's invoke handler
  // refers back to this registry.
  CommandRegistry commands;
  std::unique_ptr<FakeShellApp> app;

  void start() {
    Builder b;
    // The lambda keeps `this`, so a started Shell must not be moved or copied to another address.
    b.invoke_handler([this](App& a, CommandRequest& r) { return commands.dispatch(a, r); });
    app = std::make_unique<FakeShellApp>(std::move(b), ApplicationContext{});
  }
  // Needs `start` to have run, because `app` is null until then.
  void send(const std::string& name, Answers& answers, const std::string& body = "{}") {
    app->core.route(*app, request(name, body, answers.responder(name)));
  }
};

}  // namespace

TEST(CommandRegistry, NamesMatchExactlyWhateverTheirLength) {
  Shell s;
  for (const char* name : {"a", "check_update", "a_command_name_longer_than_twenty_three_bytes"}) {
    s.commands.add(name, RunsOn::MainThread, [](App&, CommandRequest& r) { r.answer(Answer::json(r.name)); });
  }
  s.start();
  for (const char* name : {"a", "check_update", "a_command_name_longer_than_twenty_three_bytes"}) {
    Answers answers;
    s.send(name, answers);
    ASSERT_EQ(answers.count(), 1u) << name;
    EXPECT_EQ(answers.wait_for(1)[0].second.value, name);
  }
  // These are near misses of registered names: a change of case, a trailing space, a hyphen for an
  // underscore, and the empty name. The error repeats the name unchanged, trailing space included.
  for (const char* name : {"A", "check_update ", "check-update", ""}) {
    Answers answers;
    s.send(name, answers);
    EXPECT_EQ(answers.wait_for(1).at(0).second.error, "Command " + std::string(name) + " not found") << name;
  }
  // This is registration order; sorting would have put the long name before `check_update`.
  EXPECT_EQ(s.commands.names(),
            (std::vector<std::string>{"a", "check_update", "a_command_name_longer_than_twenty_three_bytes"}));
}

TEST(CommandRegistry, ANameRegisteredTwiceIsRefused) {
  CommandRegistry commands;
  commands.add("same", RunsOn::Task, [](App&, CommandRequest&) {});
  // A different RunsOn does not make the second entry distinct; the name alone decides.
  EXPECT_THROW(commands.add("same", RunsOn::MainThread, [](App&, CommandRequest&) {}), std::logic_error);
}

TEST(CommandRegistry, EachCommandRunsWhereItsEntrySays) {
  Shell s;
  std::thread::id ran_on[3];
  RunsOn kinds[] = {RunsOn::MainThread, RunsOn::Task, RunsOn::Blocking};
  for (int i = 0; i < 3; ++i) {
    // `i` is captured by value because the handlers run after the loop has ended. They write to
    // separate slots of `ran_on`, and do so before answering, so the slots can be read once three
    // answers are in.
    s.commands.add("c" + std::to_string(i), kinds[i], [&ran_on, i](App&, CommandRequest& r) {
      ran_on[i] = std::this_thread::get_id();
      r.answer(Answer::null());
    });
  }
  s.start();
  Answers answers;
  s.send("c0", answers);
  // A main-thread command has answered before routing returns.
  EXPECT_EQ(answers.count(), 1u);
  s.send("c1", answers);
  s.send("c2", answers);
  ASSERT_EQ(answers.wait_for(3).size(), 3u);
  EXPECT_EQ(ran_on[0], std::this_thread::get_id());
  EXPECT_NE(ran_on[1], std::this_thread::get_id());
  EXPECT_NE(ran_on[2], std::this_thread::get_id());
  EXPECT_NE(ran_on[1], ran_on[2]);
}

TEST(CommandRegistry, TaskCommandsRunConcurrentlyAndAnswerInAnyOrder) {
  Shell s;
  std::atomic<int> calls{0};
  Answers answers;
  s.commands.add("pick", RunsOn::Task, [&](App&, CommandRequest& r) {
    // The first call waits until a later one has answered.
    if (calls.fetch_add(1) == 0) {
      // The wait is bounded at 500 times 10 ms, about five seconds. If the calls ran one after the
      // other, the first would give up and answer "first" ahead of "second", failing the order
      // check rather than hanging.
      for (int i = 0; i < 500 && answers.count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return r.answer(Answer::json("first"));
    }
    r.answer(Answer::json("second"));
  });
  s.start();
  s.send("pick", answers);
  s.send("pick", answers);
  auto got = answers.wait_for(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].second.value, "second");
  EXPECT_EQ(got[1].second.value, "first");
}

TEST(CommandRegistry, AHandlerThatThrowsStillAnswers) {
  Shell s;
  s.commands.add("boom", RunsOn::MainThread, [](App&, CommandRequest&) { throw std::runtime_error("boom"); });
  // An int is not a std::exception and has no message to pass on, so the expected error is built
  // from the command name.
  s.commands.add("odd", RunsOn::Blocking, [](App&, CommandRequest&) { throw 7; });
  s.start();
  Answers answers;
  s.send("boom", answers);
  s.send("odd", answers);
  auto got = answers.wait_for(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].second.error, "boom");
  EXPECT_EQ(got[1].second.error, "command odd failed");
}

TEST(CommandRegistry, AnswersMayComeLaterFromTheHandlersOwnCallback) {
  Shell s;
  ResponderPtr held;
  // Copying the responder pointer keeps it usable after the handler has returned without
  // answering.
  s.commands.add("later", RunsOn::MainThread, [&held](App&, CommandRequest& r) { held = r.responder; });
  s.start();
  Answers answers;
  s.send("later", answers);
  EXPECT_EQ(answers.count(), 0u);
  held->respond(Answer::json(1));
  EXPECT_EQ(answers.wait_for(1).at(0).second.value, 1);
}
