/*
 * Turns one request of the page's command channel into a routed command, and the command's answer
 * back into an HTTP-like one. `handle` checks the key and then the page before it looks at the
 * command, parses the arguments, and passes them to `route_` with a responder that runs
 * `encode_answer` on the first answer it is given. Malformed arguments are answered with an error
 * and not routed. `body_layout` stands apart from this path: it works out from the headers alone
 * how a body divides into JSON text and attachments.
 */
#include "window_shell/channel.h"
#include "window_shell/text.h"

#include <sys/random.h>

#include <cstdio>

#include "window_shell/file_handoff.h"
#include "window_shell/messages.h"

namespace vantrel {

std::string generate_channel_key() {
  unsigned char raw[32];
  std::size_t got = 0;
  while (got < sizeof raw) {
    // getrandom may fill only part of the buffer, so each pass asks for the rest, behind the `got`
    // bytes already there.
    const ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : raw) {
    // High half first: byte 0xa3 gives "a3", so 32 bytes give 64 digits.
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 15]);
  }
  return key;
}

std::string with_channel_key(std::string script, std::string_view key) {
  // The search goes on behind the inserted key, so the loop ends even if the key itself contains
  // the placeholder.
  for (auto at = script.find(kChannelKeyPlaceholder); at != std::string::npos;
       at = script.find(kChannelKeyPlaceholder, at + key.size())) {
    script.replace(at, kChannelKeyPlaceholder.size(), key);
  }
  return script;
}

namespace {

bool same_key(std::string_view a, std::string_view b) {
  // Constant time for equal lengths; the length itself is not secret.
  if (a.size() != b.size()) return false;
  // Collects the differing bits of every pair: 'a' against 'c' leaves 2 in `diff`, and no later
  // pair can clear it.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The page and the ipc scheme are different origins, so without the first two entries the web
// engine keeps the answer and its kind header from page script.
std::vector<std::pair<std::string, std::string>> cors_headers(const std::string& origin) {
  return {{"Access-Control-Allow-Origin", origin},
          {"Access-Control-Expose-Headers", std::string(kAnswerKindHeader)},
          {"Cache-Control", "no-store"}};
}

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The command name: the path of ipc://localhost/<name>, percent-decoded.
std::string command_name(std::string_view uri) {
  auto scheme_end = uri.find("://");
  std::string_view rest = scheme_end == std::string_view::npos ? uri : uri.substr(scheme_end + 3);
  auto slash = rest.find('/');
  rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  return percent_decode(rest);
}

// The page's id for byte answers delivered beside the channel: a UUID as the page makes them,
// or nothing.
std::string delivery_id(const std::map<std::string, std::string>& headers) {
  // An id of another length or with capital letters counts as absent, and the request goes on
  // without byte delivery.
  auto found = headers.find("x-vantrel-bytes-id");
  if (found == headers.end() || found->second.size() != 36) return {};
  for (char c : found->second) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return {};
  }
  return found->second;
}

}  // namespace

std::optional<BodyLayout> body_layout(const std::map<std::string, std::string>& headers) {
  auto json = headers.find("x-vantrel-json-length");
  auto lengths = headers.find("x-vantrel-attachments");
  if (json == headers.end() || lengths == headers.end()) return std::nullopt;
  constexpr std::size_t kLimit = std::size_t(1) << 31;  // no single request is larger
  // Accepts plain decimal digits only, without sign or spaces. Ten digits are enough for
  // 2147483647, the largest value below the limit.
  auto number = [&](std::string_view text) -> std::optional<std::size_t> {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::size_t n = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n < kLimit ? std::optional<std::size_t>(n) : std::nullopt;
  };
  BodyLayout layout;
  auto json_length = number(json->second);
  if (!json_length) return std::nullopt;
  layout.json_length = *json_length;
  std::size_t total = layout.json_length;
  std::string_view rest = lengths->second;
  // With a JSON length of 5 and the list `10,20`, the loop stores 10 and 20 and `total` reaches
  // 35. An empty list is valid and gives no attachments, while `10,` fails on the empty number
  // behind the comma.
  while (!lengths->second.empty()) {
    const auto comma = rest.find(',');
    auto n = number(rest.substr(0, comma));
    if (!n) return std::nullopt;
    total += *n;
    // Tested after each addition: both terms were below 2^31, so the sum cannot wrap before it is
    // refused.
    if (total >= kLimit) return std::nullopt;
    layout.attachments.push_back(*n);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return layout;
}

HttpAnswer encode_answer(Answer answer, const std::string& allowed_origin, const std::string& bytes_id) {
  HttpAnswer out;
  out.headers = cors_headers(allowed_origin);
  switch (answer.kind) {
    case Answer::Kind::Json:
      out.headers.emplace_back(kAnswerKindHeader, "json");
      out.headers.emplace_back("Content-Type", "application/json");
      // Invalid UTF-8 in a string is replaced here; the library's default handler would throw
      // instead of giving the page an answer.
      out.body = bytes_of(answer.value.dump(-1, ' ', false, Json::error_handler_t::replace));
      break;
    case Answer::Kind::Bytes:
      out.headers.emplace_back(kAnswerKindHeader, "bytes");
      out.headers.emplace_back("Content-Type", "application/octet-stream");
      out.body = std::move(answer.bytes);
      break;
    case Answer::Kind::File:
      // Commands answer a file only to pages that gave an id for it; anything else is a fault
      // of the command, answered as its read failing.
      if (bytes_id.empty() || !answer.file) {
        return encode_answer(Answer::failure(answer.file ? answer.file->incomplete : "no bytes to deliver"),
                             allowed_origin);
      }
      out.headers.emplace_back(kAnswerKindHeader, "message");
      out.headers.emplace_back("Content-Type", "application/json");
      // Built before the move below, which empties `answer.file`. The body carries only the id and
      // size; the bytes go by way of `handoff`.
      out.body = bytes_of(Json{{"id", bytes_id}, {"size", answer.file->size}}.dump());
      out.handoff = std::move(answer.file);
      out.handoff_id = bytes_id;
      break;
    case Answer::Kind::FileToFill: {
      if (bytes_id.empty() || !answer.file) {
        // The command still gets its callback, with EINVAL, so that it can finish; the answer it
        // returns is dropped. `std::exchange` clears the callback before the call, so it cannot
        // run twice.
        if (answer.file && answer.file->fill_answer) std::exchange(answer.file->fill_answer, nullptr)(EINVAL);
        return encode_answer(Answer::failure("no bytes to write"), allowed_origin);
      }
      // The page's extension writes the staged bytes into the descriptor; then the command's
      // own answer goes out.
      auto file = answer.file;
      out.handoff = file;
      out.handoff_id = bytes_id;
      // The captured `file` keeps the handoff alive until the bytes are written. The final answer
      // is encoded without a bytes id, so a command that answers with another file at this point
      // produces an error.
      out.after_fill = [file, allowed_origin](int error) {
        Answer done = Answer::failure("no answer");
        if (auto filled = std::exchange(file->fill_answer, nullptr)) done = filled(error);
        return encode_answer(std::move(done), allowed_origin);
      };
      break;
    }
    case Answer::Kind::Error:
      out.status = 400;
      out.headers.emplace_back(kAnswerKindHeader, "error");
      out.headers.emplace_back("Content-Type", "application/json");
      out.body = bytes_of(Json(answer.error).dump(-1, ' ', false, Json::error_handler_t::replace));
      break;
  }
  return out;
}

CommandChannel::CommandChannel(std::string key, std::string origin, std::string main_label, Route route)
    : key_(std::move(key)), origin_(std::move(origin)), main_label_(std::move(main_label)), route_(std::move(route)) {}

bool CommandChannel::page_is_ours(const ChannelRequest& r) const {
  if (r.webview_label != main_label_) return false;
  const std::string prefix = origin_ + "/";
  if (!(r.page_uri == origin_ || r.page_uri.starts_with(prefix))) return false;
  // When the engine names the requesting origin, it must be ours too.
  if (auto o = r.headers.find("origin"); o != r.headers.end() && o->second != origin_) return false;
  return true;
}

void CommandChannel::handle(ChannelRequest request, std::function<void(HttpAnswer)> deliver) {
  // Comes before the key check because a preflight names the custom headers without carrying their
  // values.
  if (request.method == "OPTIONS") {
    // CORS preflight for the channel's own headers; it carries no key and dispatches nothing.
    HttpAnswer preflight;
    preflight.status = 204;
    preflight.headers = cors_headers(origin_);
    preflight.headers.emplace_back("Access-Control-Allow-Methods", "POST, OPTIONS");
    // The engine blocks a request with a custom header that is not listed here, so extend this
    // list together with the headers the channel reads.
    preflight.headers.emplace_back("Access-Control-Allow-Headers",
                                   "Content-Type, X-Vantrel-Key, X-Vantrel-Json-Length, X-Vantrel-Attachments, "
                                   "X-Vantrel-Bytes-Id, X-Vantrel-Staged-Length");
    preflight.headers.emplace_back("Access-Control-Max-Age", "600");
    deliver(std::move(preflight));
    return;
  }
  auto key = request.headers.find(std::string(kChannelKeyHeader));
  if (key == request.headers.end() || !same_key(key->second, key_)) {
    std::fprintf(stderr, "%s\n", shell_text::kRefusedWrongKey);
    return;
  }
  if (!page_is_ours(request)) {
    std::fprintf(stderr, "%s\n", shell_text::kRefusedOrigin);
    return;
  }

  const std::string origin = origin_;
  const std::string bytes_id = delivery_id(request.headers);
  // Captures copies instead of `this`, since the answer may come from another thread after
  // `handle` has returned.
  auto once = std::make_shared<CallbackResponder>([deliver = std::move(deliver), origin, bytes_id](Answer a) {
    deliver(encode_answer(std::move(a), origin, bytes_id));
  });

  CommandRequest command;
  command.name = command_name(request.uri);
  command.webview_label = request.webview_label;
  command.window_label = request.window_label;
  command.local_origin = true;  // checked above: only pages of our own asset scheme get here
  command.bytes_by_message = !bytes_id.empty();
  if (auto staged = request.headers.find("x-vantrel-staged-length");
      staged != request.headers.end() && !bytes_id.empty()) {
    const std::string& digits = staged->second;
    // At most 12 digits stay far below the 64-bit limit, so `stoull` cannot throw.
    if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos) {
      once->respond(Answer::failure(shell_text::invalid_body(command.name, "the staged length is not a number")));
      return;
    }
    command.staged = true;
    command.staged_length = std::stoull(digits);
  }
  command.responder = once;
  // Checked before parsing, so a cut body is reported as short and not as whatever syntax error
  // the cut happens to cause.
  if (request.body_incomplete) {
    once->respond(
        Answer::failure(shell_text::invalid_body(command.name, "the body is shorter than its declared length")));
    return;
  }
  auto args = CommandArgs::parse(request.body);
  Result<void> attached = args.ok() ? args->resolve_attachments(std::move(request.attachments)) : Result<void>{};
  if (!args.ok() || !attached.ok()) {
    once->respond(Answer::failure(shell_text::invalid_body(command.name, args.ok() ? attached.error() : args.error())));
    return;
  }
  // The arguments own their data by now. `clear` alone may keep the capacity, and a large body
  // would then stay in memory while the command is routed.
  request.body.clear();
  request.body.shrink_to_fit();
  command.args = std::move(args.value());
  route_(std::move(command));
}

}  // namespace vantrel
