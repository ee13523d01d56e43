// A command request as a page may shape it: framing headers, the JSON body with its one-pass
// scan, attachments, and every argument reader over the result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "window_shell/channel.h"
#include "window_shell/command_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // First line: the two framing headers, "json-length;attachments"; the rest is the body.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  const std::string head = newline == std::string::npos ? "" : input.substr(0, newline);
  const std::string body = newline == std::string::npos ? input : input.substr(newline + 1);
  const auto semicolon = head.find(';');
  std::map<std::string, std::string> headers;
  if (semicolon != std::string::npos) {
    headers["x-vantrel-json-length"] = head.substr(0, semicolon);
    headers["x-vantrel-attachments"] = head.substr(semicolon + 1);
  }
  std::string json = body;
  std::vector<std::vector<std::uint8_t>> attachments;
  if (auto layout = vantrel::body_layout(headers); layout && layout->total() <= body.size()) {
    json = body.substr(0, layout->json_length);
    std::size_t at = layout->json_length;
    for (std::size_t n : layout->attachments) {
      attachments.emplace_back(body.begin() + static_cast<std::ptrdiff_t>(at),
                               body.begin() + static_cast<std::ptrdiff_t>(at + n));
      at += n;
    }
  }
  auto args = vantrel::CommandArgs::parse(json);
  if (!args.ok()) return 0;
  if (!args->resolve_attachments(std::move(attachments)).ok()) return 0;
  for (const char* key : {"token", "name", "bytes", "conflict", "enabled", "version", "payload"}) {
    (void)args->text("cmd", key);
    (void)args->boolean("cmd", key);
    (void)args->value("cmd", key);
    (void)args->bytes("cmd", key);
  }
  return 0;
}
