#pragma once
// The program's transport: only error events leave the machine, each re-wrapped alone in a
// fresh envelope. Attachments (minidumps), sessions, transactions, client reports and envelopes
// that could not be split into items are dropped.
#include <memory>

#include "crash_reporting/http_transport.h"
#include "crash_reporting/transport.h"

namespace vantrel::crash_reporting {

class EventTransport final : public Transport {
 public:
  explicit EventTransport(std::shared_ptr<Transport> inner) : inner_(std::move(inner)) {}
  void send_envelope(Envelope envelope) override;
  bool flush(std::chrono::milliseconds timeout) override { return inner_->flush(timeout); }
  bool shutdown(std::chrono::milliseconds timeout) override { return inner_->shutdown(timeout); }

 private:
  std::shared_ptr<Transport> inner_;
};

class EventTransportFactory final : public TransportFactory {
 public:
  // `post` stands in for libcurl in tests.
  explicit EventTransportFactory(HttpPost post = curl_post) : post_(std::move(post)) {}
  std::shared_ptr<Transport> create_transport_with_options(const TransportOptions& options) override;
  // A transport that sends nothing when the options hold no usable endpoint.
  std::shared_ptr<Transport> create_transport(const ClientOptions& options) override;

 private:
  HttpPost post_;
};

}  // namespace vantrel::crash_reporting
