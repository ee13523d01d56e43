#pragma once
// Envelopes of the Sentry protocol: a JSON header line, then items, each a JSON header line
// followed by its payload (of the header's "length" in bytes, or up to the next newline).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crash_reporting/client.h"
#include "crash_reporting/event.h"

namespace vantrel::crash_reporting {

struct EnvelopeItem {
  Event headers = Event::object();  // "type" first, then "length" and the rest
  std::string payload;

  std::string type() const;
};

struct Envelope {
  Event headers = Event::object();
  std::vector<EnvelopeItem> items;
  // Bytes that could not be split into items, kept as they came.
  std::optional<std::string> raw;
};

std::string serialize_envelope(const Envelope& envelope);
// Nothing when the text is not an envelope (no header line, a header that is not a JSON
// object, an item whose length runs past the end).
std::optional<Envelope> parse_envelope(std::string_view bytes);

// The envelope the client sends for one event: headers "event_id" and "sent_at", the event
// item, then one item per attachment.
Envelope envelope_for_event(const Event& event, const std::vector<Attachment>& attachments = {});

// The event item's JSON, when the envelope holds one of type "event".
std::optional<Event> find_event(const Envelope& envelope);

}  // namespace vantrel::crash_reporting
