#pragma once
// Stands in for the network: records what the transport posts, and reads it back as envelopes.
#include <mutex>
#include <string>
#include <vector>

#include "crash_reporting/envelope.h"
#include "crash_reporting/event_transport.h"

namespace vantrel::crash_reporting::testing {

class Recorder {
 public:
  HttpPost post() {
    return [this](const HttpRequest& request, const TransportOptions&) {
      std::lock_guard<std::mutex> guard(lock_);
      requests_.push_back(request);
      return true;
    };
  }
  std::vector<HttpRequest> requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }
  // The events of every posted envelope, in order.
  std::vector<Event> events() {
    std::vector<Event> out;
    for (const auto& r : requests()) {
      auto envelope = parse_envelope(r.body);
      if (envelope && envelope->items.size() == 1) {
        if (auto event = find_event(*envelope)) out.push_back(*event);
      }
    }
    return out;
  }

 private:
  std::mutex lock_;
  std::vector<HttpRequest> requests_;
};

}  // namespace vantrel::crash_reporting::testing
