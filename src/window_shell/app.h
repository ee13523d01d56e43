#pragma once
// The platform-neutral face of the window shell that the program's own code sees: the running
// application, its web views, managed state by type, event emission, dialogs and the task pool.
// The GTK/WebKitGTK backend (window_shell/gtk) implements it.
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "window_shell/context.h"
#include "window_shell/result.h"
#include "window_shell/task_pool.h"

namespace vantrel {

using Json = nlohmann::ordered_json;  // keeps keys in the order they were written

// One drag-and-drop phase over a web view. Paths are absolute file-system paths.
struct DragEvent {
  enum class Phase { Enter, Over, Drop, Leave };
  Phase phase = Phase::Leave;
  std::vector<std::string> paths;  // enter and drop
  double x = 0, y = 0;             // enter, over and drop
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual std::string label() const = 0;
  virtual std::string window_label() const = 0;
  // Loads the current address again.
  virtual Result<void> reload() = 0;
};

// Native dialogs. Both block the calling thread until the user answers, so they are called
// from task-pool threads, never from the main thread (the backend runs the dialog there).
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen files, or an empty list when cancelled.
  virtual std::vector<std::string> pick_files(const std::string& title) = 0;
  // The chosen folder, or nothing when cancelled.
  virtual std::optional<std::string> pick_folder(const std::string& title) = 0;
};

// Managed state keyed by type: exactly one value per type.
class StateMap {
 public:
  // Fails with "state for type '{}' is already being managed" when T is already there.
  template <class T>
  Result<void> manage(std::shared_ptr<T> value, const std::string& type_name) {
    auto [it, inserted] = values_.emplace(std::type_index(typeid(T)), std::move(value));
    if (!inserted) return fail("state for type '" + type_name + "' is already being managed");
    return {};
  }
  template <class T>
  T* get() const {
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

class App {
 public:
  virtual ~App() = default;

  // The managed state of type T; it exists for the whole run once start-up has finished.
  template <class T>
  T& state() {
    return *states().template get<T>();
  }

  // Sends an event to the listeners registered for `target_label` or for any target.
  virtual Result<void> emit_to(const std::string& target_label, const std::string& event, const Json& payload) = 0;
  virtual TaskPool& tasks() = 0;
  virtual Dialogs& dialogs() = 0;
  // Runs `job` on the main thread (soon, not now); safe from any thread.
  virtual void post_to_main(std::function<void()> job) = 0;
  // Starts `program` (an absolute path, never looked up in PATH) with this run's arguments and
  // ends this one.
  virtual void restart(const std::string& program) = 0;
  // The compiled configuration the application was built from.
  virtual const ApplicationContext& context() const = 0;

 protected:
  virtual StateMap& states() = 0;
};

}  // namespace vantrel
