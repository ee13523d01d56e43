/*
 * Converts envelopes between their byte form and `Envelope`, builds one around an event and finds
 * the event in one. Parsing walks a single position through the bytes, reading a header line and
 * then its payload until the end, and one bad item rejects the whole text. Writing recomputes the
 * payload lengths, so a payload containing newlines survives being parsed again.
 */
#include "crash_reporting/envelope.h"

#include <chrono>
#include <ctime>

namespace vantrel::crash_reporting {

namespace {

// One line from `pos`, without its newline; `pos` moves past the newline.
std::string_view next_line(std::string_view bytes, std::size_t& pos) {
  auto end = bytes.find('\n', pos);
  if (end == std::string_view::npos) end = bytes.size();
  auto line = bytes.substr(pos, end - pos);
  // A last line without a newline leaves `pos` at the end, which also ends the loop in
  // `parse_envelope`.
  pos = end < bytes.size() ? end + 1 : end;
  return line;
}

std::optional<Event> json_object(std::string_view text) {
  // With exceptions turned off, bad JSON comes back as a discarded value, so malformed input
  // becomes an empty result instead of a throw.
  auto value = Event::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

std::string utc_now() {
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace

std::string EnvelopeItem::type() const {
  // A missing or non-string type reads as empty text, which matches no item type.
  auto it = headers.find("type");
  return it != headers.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string serialize_envelope(const Envelope& envelope) {
  // Raw bytes take precedence: `headers` and `items` are ignored when they are present.
  if (envelope.raw) return *envelope.raw;
  std::string out = envelope.headers.dump() + "\n";
  for (const auto& item : envelope.items) {
    Event headers = item.headers;
    // Set on a copy from the actual payload size, so an outdated length in the item's own headers
    // is never written.
    headers["length"] = item.payload.size();
    out += headers.dump() + "\n" + item.payload + "\n";
  }
  return out;
}

std::optional<Envelope> parse_envelope(std::string_view bytes) {
  std::size_t pos = 0;
  auto header = json_object(next_line(bytes, pos));
  if (!header) return std::nullopt;
  Envelope envelope;
  envelope.headers = std::move(*header);
  while (pos < bytes.size()) {
    auto line = next_line(bytes, pos);
    if (line.empty()) continue;  // a trailing newline, or blank lines between items
    auto item_headers = json_object(line);
    if (!item_headers) return std::nullopt;
    EnvelopeItem item;
    auto length = item_headers->find("length");
    if (length != item_headers->end()) {
      // The JSON library stores non-negative integers as unsigned, so negative, fractional and
      // text lengths are refused here.
      if (!length->is_number_unsigned()) return std::nullopt;
      auto n = length->get<std::size_t>();
      // Comparing with the bytes left avoids the overflow that `pos + n` could have. With 100
      // bytes and `pos` at 60, a length of 40 is accepted and 41 is refused.
      if (n > bytes.size() - pos) return std::nullopt;
      item.payload = std::string(bytes.substr(pos, n));
      pos += n;
      if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    } else {
      item.payload = std::string(next_line(bytes, pos));
    }
    // Moved only now because `length` is an iterator into these headers.
    item.headers = std::move(*item_headers);
    envelope.items.push_back(std::move(item));
  }
  return envelope;
}

Envelope envelope_for_event(const Event& event, const std::vector<Attachment>& attachments) {
  Envelope envelope;
  // The check must come first: `[]` on a const JSON object requires the key to exist.
  if (event.contains("event_id")) envelope.headers["event_id"] = event["event_id"];
  envelope.headers["sent_at"] = utc_now();
  EnvelopeItem item;
  item.headers["type"] = "event";
  item.payload = event.dump();
  envelope.items.push_back(std::move(item));
  for (const auto& attachment : attachments) {
    EnvelopeItem a;
    a.headers["type"] = "attachment";
    a.headers["filename"] = attachment.filename;
    a.headers["content_type"] = attachment.content_type;
    a.headers["attachment_type"] = attachment.attachment_type;
    a.payload = attachment.bytes;
    envelope.items.push_back(std::move(a));
  }
  return envelope;
}

std::optional<Event> find_event(const Envelope& envelope) {
  for (const auto& item : envelope.items) {
    if (item.type() != "event") continue;
    auto event = json_object(item.payload);
    // An event item whose payload is not a JSON object is passed over and the search goes on.
    if (event) return event;
  }
  return std::nullopt;
}

}  // namespace vantrel::crash_reporting
