#pragma once
// Small fixtures shared by the file-bridge tests: a temporary folder and an application
// double that records events and answers dialogs from a script.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "window_shell/app.h"

namespace vantrel::testing {

// Owns its folder and deletes it at the end of its scope. Pass it by reference, since the end of a
// copy would delete the folder too.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-files-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, which is why it is given writable data.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code form does not throw on a file system error; an exception leaving a destructor
    // would end the program.
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name, const std::string& content = "") const {
    auto p = path_ / name;
    // The stream is a temporary that closes at the end of this statement, so the content is
    // written out before the path is returned.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string slurp(const std::string& name) const {
    // A missing file reads as an empty string, just like an empty one.
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// With nothing set, both dialogs answer as if cancelled. Answers are not used up: each call gives
// the same files or folder again.
class ScriptedDialogs final : public Dialogs {
 public:
  std::vector<std::string> files;
  std::optional<std::string> folder;
  std::vector<std::string> titles;
  std::vector<std::string> pick_files(const std::string& title) override {
    titles.push_back(title);
    return files;
  }
  std::optional<std::string> pick_folder(const std::string& title) override {
    titles.push_back(title);
    return folder;
  }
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
    // Recorded before the failure switch is looked at, so `emitted` also holds the attempts that
    // failed.
    emitted.push_back({target, event, payload});
    if (emit_fails) return fail("emit failed");
    return {};
  }
  TaskPool& tasks() override { return pool_; }
  Dialogs& dialogs() override { return dialogs_; }
  void post_to_main(std::function<void()> job) override { job(); }
  void restart() override {}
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
    // Counts attempts, including those that then report failure.
    ++reloads;
    if (reload_fails) return fail("reload failed");
    return {};
  }
  int reloads = 0;
  bool reload_fails = false;
};

}  // namespace vantrel::testing
