#pragma once
// The client's transport interface and its factory.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "crash_reporting/client.h"
#include "crash_reporting/dsn.h"
#include "crash_reporting/envelope.h"

namespace vantrel::crash_reporting {

class Transport {
 public:
  virtual ~Transport() = default;
  virtual void send_envelope(Envelope envelope) = 0;
  // Whether everything queued was sent within the time-out.
  virtual bool flush(std::chrono::milliseconds timeout) = 0;
  virtual bool shutdown(std::chrono::milliseconds timeout) = 0;
};

// What a transport needs, derived from the client options.
struct TransportOptions {
  Dsn dsn;
  std::string user_agent;
  std::string ca_certs;
};

class TransportFactory {
 public:
  virtual ~TransportFactory() = default;
  virtual std::shared_ptr<Transport> create_transport_with_options(const TransportOptions& options) = 0;
  virtual std::shared_ptr<Transport> create_transport(const ClientOptions& options) = 0;
};

// Nothing when the options hold no endpoint that parses.
std::optional<TransportOptions> transport_options(const ClientOptions& options);

// Sends nothing; flush and shutdown succeed at once.
class NoTransport final : public Transport {
 public:
  void send_envelope(Envelope) override {}
  bool flush(std::chrono::milliseconds) override { return true; }
  bool shutdown(std::chrono::milliseconds) override { return true; }
};

}  // namespace vantrel::crash_reporting
