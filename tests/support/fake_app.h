#pragma once
// An App without a window or a shell core: managed state added by hand, recorded emissions,
// dialogs answered from a script, and main-thread jobs run at once.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "window_shell/app.h"

namespace vantrel::testing {

// Answers from a script (by default: cancelled); safe to call from task threads.
class ScriptedDialogs final : public Dialogs {
 public:
  std::vector<std::string> files;
  std::optional<std::string> folder;
  std::vector<std::string> titles;
  std::vector<std::string> pick_files(const std::string& title) override {
    std::lock_guard lock(mutex_);
    titles.push_back(title);
    return files;
  }
  std::optional<std::string> pick_folder(const std::string& title) override {
    std::lock_guard lock(mutex_);
    titles.push_back(title);
    return folder;
  }

 private:
  std::mutex mutex_;
};

struct Emitted {
  std::string target;
  std::string event;
  Json payload;
};

class FakeApp final : public App {
 public:
  FakeApp() : pool_(1, 1) {}
  template <class T>
  void add(std::shared_ptr<T> value) {
    (void)states_.manage(std::move(value), typeid(T).name());
  }
  Result<void> emit_to(const std::string& target, const std::string& event, const Json& payload) override {
    emitted.push_back({target, event, payload});
    if (emit_fails) return fail("emit failed");
    return {};
  }
  TaskPool& tasks() override { return pool_; }
  Dialogs& dialogs() override { return dialogs_; }
  void post_to_main(std::function<void()> job) override { job(); }
  void restart(const std::string&) override {}
  const ApplicationContext& context() const override { return context_; }

  ScriptedDialogs dialogs_;
  std::vector<Emitted> emitted;
  bool emit_fails = false;

 protected:
  StateMap& states() override { return states_; }

 private:
  StateMap states_;
  TaskPool pool_;
  ApplicationContext context_;
};

class FakeWebView final : public WebView {
 public:
  std::string label() const override { return "main"; }
  std::string window_label() const override { return "main"; }
  Result<void> reload() override {
    ++reloads;
    if (reload_fails) return fail("reload failed");
    return {};
  }
  int reloads = 0;
  bool reload_fails = false;
};

}  // namespace vantrel::testing
