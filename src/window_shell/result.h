/*
 * Carries either a value or an error text back to the caller. A Failure from fail() converts
 * implicitly to a Result, so a function can return it directly.
 */
#pragma once
// A value or one error sentence; failures travel as text all through the shell.
#include <optional>
#include <string>
#include <utility>

namespace vantrel {

struct Failure {
  std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : error_(std::move(failure.message)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Requires ok(): after a failure the optional is empty and dereferencing it is undefined.
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  T* operator->() { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), error_(std::move(failure.message)) {}
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  // Kept apart from the text, so a failure with an empty message still counts as one.
  bool failed_ = false;
  std::string error_;
};

}  // namespace vantrel
