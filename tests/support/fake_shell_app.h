/*
 * Gives tests an App around a ShellCore, with main-thread jobs held in a queue until a test takes
 * them out. A request made by request() can carry a responder from Answers, which gathers tagged
 * answers from whatever thread delivers them. The emissions and the job queue share one mutex,
 * which a test must hold to read them while tasks may still run.
 */
#pragma once
// An App without any window: real task pool and shell core, recorded emissions, and a main
// "loop" that tests drain by hand.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fake_app.h"
#include "window_shell/command.h"
#include "window_shell/shell_core.h"

namespace vantrel::testing {

class FakeShellApp final : public App {
 public:
  FakeShellApp(Builder builder, ApplicationContext context)
      : core(std::move(builder), std::make_shared<const ApplicationContext>(std::move(context))), pool(4, 2) {}

  Result<void> emit_to(const std::string& target, const std::string& event, const Json& payload) override {
    std::lock_guard lock(mutex);
    emitted.push_back({target, event, payload});
    return {};
  }
  TaskPool& tasks() override { return pool; }
  Dialogs& dialogs() override { return dialogs_; }
  // The job is only queued, so a test that waits for it without draining the queue waits in vain.
  // Run a job outside the lock: one that posts again would lock the mutex twice.
  void post_to_main(std::function<void()> job) override {
    std::lock_guard lock(mutex);
    main_jobs.push_back(std::move(job));
  }
  void restart(const std::string&) override {}
  const ApplicationContext& context() const override { return core.context(); }

  ShellCore core;
  TaskPool pool;
  std::mutex mutex;
  std::vector<Emitted> emitted;
  std::deque<std::function<void()>> main_jobs;
  ScriptedDialogs dialogs_;

 protected:
  StateMap& states() override { return core.states(); }
};

// Collects the answers of requests, from any thread.
class Answers {
 public:
  ResponderPtr responder(const std::string& tag) {
    // Captures `this`, so the Answers object must outlive each responder it made.
    return std::make_shared<CallbackResponder>([this, tag](Answer a) {
      std::lock_guard lock(mutex_);
      got_.emplace_back(tag, std::move(a));
      changed_.notify_all();
    });
  }
  // Waits until `n` answers have arrived (or a generous time-out passed).
  std::vector<std::pair<std::string, Answer>> wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return got_.size() >= n; });
    // A copy in order of arrival, not of request; it can hold fewer than `n` entries after the
    // time-out, or more.
    return got_;
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return got_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, Answer>> got_;
};

inline CommandRequest request(const std::string& name, const std::string& body, ResponderPtr responder,
                              std::string window = "main", bool local = true) {
  CommandRequest r;
  r.name = name;
  auto args = CommandArgs::parse(body);
  // A body that does not parse raises no error here: r.args keeps its default value.
  if (args.ok()) r.args = std::move(args.value());
  r.webview_label = window;
  r.window_label = window;
  r.local_origin = local;
  r.responder = std::move(responder);
  return r;
}

}  // namespace vantrel::testing
