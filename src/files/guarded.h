#pragma once
// A value behind one lock. When a caller fails (throws) while holding the lock, the lock is
// marked broken and every later use answers `unavailable` instead, for the rest of the
// process; the failing call answers it too.
#include <exception>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "window_shell/result.h"

namespace vantrel::files {

template <class T>
class Guarded {
 public:
  explicit Guarded(std::string unavailable) : unavailable_(std::move(unavailable)) {}

  // Runs `body(value)` under the lock; `body` answers a Result<…>.
  template <class F>
  auto with(F&& body) -> std::invoke_result_t<F, T&> {
    std::lock_guard lock(mutex_);
    if (broken_) return fail(unavailable_);
    try {
      return body(value_);
    } catch (...) {
      broken_ = true;
      return fail(unavailable_);
    }
  }

 private:
  std::mutex mutex_;
  bool broken_ = false;
  T value_{};
  std::string unavailable_;
};

}  // namespace vantrel::files
