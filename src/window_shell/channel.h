#pragma once
// The command channel as plain data: one request of the `ipc` scheme in, at most one HTTP-like
// answer out. The backend only converts between these records and its web engine's objects.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "window_shell/command.h"
#include "window_shell/http_answer.h"

namespace vantrel {

// Substituted by the per-run key in the injected page script.
inline constexpr std::string_view kChannelKeyPlaceholder = "@@VANTREL_CHANNEL_KEY@@";
inline constexpr std::string_view kChannelKeyHeader = "x-vantrel-key";
inline constexpr std::string_view kAnswerKindHeader = "X-Vantrel-Answer";

struct ChannelRequest {
  std::string method;                                  // "POST", "OPTIONS", …
  std::string uri;                                     // ipc://localhost/<percent-encoded name>
  std::map<std::string, std::string> headers;          // names in lower case
  std::string body;                                    // the JSON text of the arguments
  std::vector<std::vector<std::uint8_t>> attachments;  // byte buffers sent beside it
  std::string webview_label;
  std::string window_label;
  std::string page_uri;          // the address the sending web view shows
  bool body_incomplete = false;  // the body held fewer bytes than its layout declared
};

// How a request body is laid out: the JSON text, then byte buffers of the given lengths one
// after another (headers X-Vantrel-Json-Length and X-Vantrel-Attachments). Nothing when the
// request has no attachments (the whole body is JSON) or the headers are malformed.
struct BodyLayout {
  std::size_t json_length = 0;
  std::vector<std::size_t> attachments;
  std::size_t total() const {
    std::size_t sum = json_length;
    for (std::size_t n : attachments) sum += n;
    return sum;
  }
};
std::optional<BodyLayout> body_layout(const std::map<std::string, std::string>& headers);

// 64 hexadecimal digits from the system's random source.
std::string generate_channel_key();
// Replaces every placeholder of the key in the page script.
std::string with_channel_key(std::string script, std::string_view key);

// Encodes one command answer for the channel.
// `bytes_id` is the page's id for a file answer delivered beside the channel (empty: none).
HttpAnswer encode_answer(Answer answer, const std::string& allowed_origin, const std::string& bytes_id = {});

class CommandChannel {
 public:
  using Route = std::function<void(CommandRequest)>;
  // `origin` is the shell's own page origin ("vantrel://localhost"); `main_label` the only
  // web view that may call.
  CommandChannel(std::string key, std::string origin, std::string main_label, Route route);

  // Answers at most once through `deliver` (possibly later, from another thread). A request
  // with a wrong key, or from a page the shell did not serve, is never dispatched and never
  // answered; one line on standard error notes it.
  void handle(ChannelRequest request, std::function<void(HttpAnswer)> deliver);

  const std::string& key() const { return key_; }

 private:
  bool page_is_ours(const ChannelRequest& r) const;
  std::string key_;
  std::string origin_;
  std::string main_label_;
  Route route_;
};

}  // namespace vantrel
