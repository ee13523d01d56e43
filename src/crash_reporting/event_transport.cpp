/*
 * Filters what the client sends: the first event found in an envelope goes to the inner transport
 * in a newly built one, and an envelope without an event ends here. The factory derives the HTTP
 * options from the client's and puts an `HttpTransport` inside the filter.
 */
#include "crash_reporting/event_transport.h"

namespace vantrel::crash_reporting {

void EventTransport::send_envelope(Envelope envelope) {
  auto event = find_event(envelope);
  if (!event) return;
  // No attachments are passed, so the new envelope holds the event item alone.
  inner_->send_envelope(envelope_for_event(*event));
}

std::shared_ptr<Transport> EventTransportFactory::create_transport_with_options(const TransportOptions& options) {
  return std::make_shared<EventTransport>(std::make_shared<HttpTransport>(options, post_));
}

std::shared_ptr<Transport> EventTransportFactory::create_transport(const ClientOptions& options) {
  auto derived = transport_options(options);
  if (!derived) return std::make_shared<NoTransport>();
  return create_transport_with_options(*derived);
}

std::optional<TransportOptions> transport_options(const ClientOptions& options) {
  auto dsn = parse_dsn(options.dsn);
  if (!dsn) return std::nullopt;
  return TransportOptions{*dsn,
                          options.user_agent.empty() ? std::string(kSdkName) + "/" + kSdkVersion : options.user_agent,
                          options.ca_certs};
}

}  // namespace vantrel::crash_reporting
