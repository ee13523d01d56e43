#pragma once
// One request of the page's command channel and its single answer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "window_shell/command_args.h"

namespace vantrel {

struct FileHandoff;  // window_shell/file_handoff.h

// What a command answers: a JSON value, raw bytes (the page gets one byte buffer), an open
// file whose bytes the page gets as one buffer (only for a request that asked for delivery
// beside the channel), or an error sentence that rejects the page's call with that bare text.
struct Answer {
  enum class Kind { Json, Bytes, File, FileToFill, Error };
  Kind kind = Kind::Json;
  Json value;
  std::vector<std::uint8_t> bytes;
  std::string error;
  std::shared_ptr<FileHandoff> file;

  static Answer json(Json value) { return Answer{Kind::Json, std::move(value), {}, {}, {}}; }
  static Answer null() { return json(nullptr); }
  static Answer raw(std::vector<std::uint8_t> bytes) { return Answer{Kind::Bytes, nullptr, std::move(bytes), {}, {}}; }
  static Answer opened_file(std::shared_ptr<FileHandoff> file) {
    return Answer{Kind::File, nullptr, {}, {}, std::move(file)};
  }
  // The answer follows once the page's bytes are in the file: `file->fill_answer` gives it.
  static Answer file_to_fill(std::shared_ptr<FileHandoff> file) {
    return Answer{Kind::FileToFill, nullptr, {}, {}, std::move(file)};
  }
  static Answer failure(std::string message) { return Answer{Kind::Error, nullptr, {}, std::move(message), {}}; }
};

// Delivers exactly one answer; later calls are ignored. Safe to call from any thread: the
// channel's implementation hands the answer to the main loop itself.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void respond(Answer answer) = 0;
};
using ResponderPtr = std::shared_ptr<Responder>;

// A responder over a plain callback, for tests and in-process callers.
class CallbackResponder final : public Responder {
 public:
  explicit CallbackResponder(std::function<void(Answer)> deliver) : deliver_(std::move(deliver)) {}
  void respond(Answer answer) override {
    if (answered_.exchange(true)) return;
    deliver_(std::move(answer));
  }

 private:
  std::function<void(Answer)> deliver_;
  std::atomic<bool> answered_{false};
};

struct CommandRequest {
  std::string name;
  CommandArgs args;
  std::string webview_label;
  std::string window_label;
  // True when the sending page was served by the shell itself (our asset scheme).
  bool local_origin = false;
  // True when the page can take byte answers beside the channel (Answer::opened_file).
  bool bytes_by_message = false;
  // The length of a byte argument the page keeps staged for writing beside the channel
  // (Answer::file_to_fill), in place of sending it; 0 with `staged` false when there is none.
  bool staged = false;
  std::uint64_t staged_length = 0;
  ResponderPtr responder;

  void answer(Answer a) const { responder->respond(std::move(a)); }
};

}  // namespace vantrel
