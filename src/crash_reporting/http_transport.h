#pragma once
// The client's standard HTTPS transport: a bounded queue of envelopes and one sender thread that
// posts them to the endpoint with libcurl (the system's trust store; the proxy variables
// http_proxy, https_proxy and no_proxy as libcurl reads them).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "crash_reporting/transport.h"

namespace vantrel::crash_reporting {

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;
  std::string body;
};

// Posts one request; answers whether the service took it. The seam tests replace.
using HttpPost = std::function<bool(const HttpRequest&, const TransportOptions&)>;
bool curl_post(const HttpRequest& request, const TransportOptions& options);

class HttpTransport final : public Transport {
 public:
  static constexpr std::size_t kQueueLimit = 30;

  explicit HttpTransport(TransportOptions options, HttpPost post = curl_post);
  ~HttpTransport() override;

  // Queues the envelope; when the queue is full the envelope is dropped.
  void send_envelope(Envelope envelope) override;
  bool flush(std::chrono::milliseconds timeout) override;
  bool shutdown(std::chrono::milliseconds timeout) override;

 private:
  // Shared with the sender thread, which may outlive the transport after a shutdown that timed
  // out while a post was under way.
  struct Queue {
    TransportOptions options;
    HttpPost post;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> envelopes;
    bool sending = false;
    bool stopping = false;
  };
  static void run(std::shared_ptr<Queue> queue);

  std::shared_ptr<Queue> queue_;
  std::thread sender_;
};

}  // namespace vantrel::crash_reporting
