/*
 * Sends envelopes from a background thread, so callers do not wait for the network.
 * `send_envelope` serializes into a bounded queue, `run` takes entries out in order and posts
 * them, and `flush` waits until the queue is empty and no post is under way. The queue's lock
 * guards its envelopes and both flags, and one condition variable signals changes in either
 * direction. `shutdown` flushes, discards what is left and lets the thread go.
 */
#include "crash_reporting/http_transport.h"

#include <curl/curl.h>

namespace vantrel::crash_reporting {

namespace {

constexpr long kRequestTimeoutSeconds = 30;

// Claims the whole block as handled: a smaller count would make libcurl fail the transfer, and
// without a callback the reply would go to standard output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

bool curl_post(const HttpRequest& request, const TransportOptions& options) {
  // Runs once even with several threads; a failure is remembered and makes later posts fail at
  // once.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return false;
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  curl_slist* headers = nullptr;
  for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // libcurl keeps this pointer without copying, so the body must outlive the transfer. The
  // explicit size lets it contain zero bytes.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kRequestTimeoutSeconds);
  // Keeps libcurl from using signals for time-outs, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  if (!options.ca_certs.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_certs.c_str());
  long status = 0;
  // A completed transfer is not enough: a reply of 429 or 500 still counts as not sent.
  bool sent = curl_easy_perform(curl) == CURLE_OK &&
              curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 200 && status < 300;
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return sent;
}

HttpTransport::HttpTransport(TransportOptions options, HttpPost post) : queue_(std::make_shared<Queue>()) {
  queue_->options = std::move(options);
  queue_->post = std::move(post);
  // Started after the options and the post function are stored, since the thread reads them
  // without further set-up. It gets its own reference to the queue.
  sender_ = std::thread(run, queue_);
}

HttpTransport::~HttpTransport() { shutdown(std::chrono::milliseconds(0)); }

void HttpTransport::send_envelope(Envelope envelope) {
  std::lock_guard<std::mutex> guard(queue_->lock);
  // The limit counts waiting envelopes; one being posted has already left the queue.
  if (queue_->stopping || queue_->envelopes.size() >= kQueueLimit) return;
  queue_->envelopes.push_back(serialize_envelope(envelope));
  queue_->changed.notify_all();
}

void HttpTransport::run(std::shared_ptr<Queue> q) {
  std::unique_lock<std::mutex> guard(q->lock);
  for (;;) {
    q->changed.wait(guard, [&] { return q->stopping || !q->envelopes.empty(); });
    if (q->envelopes.empty()) return;  // stopping with nothing left
    HttpRequest request{q->options.dsn.envelope_url(),
                        {"Content-Type: application/x-sentry-envelope",
                         "X-Sentry-Auth: " + q->options.dsn.auth_header(q->options.user_agent)},
                        std::move(q->envelopes.front())};
    q->envelopes.pop_front();
    // Set before the lock is released, otherwise `flush` could see an empty queue and report
    // success during the post. Releasing the lock lets callers queue more meanwhile.
    q->sending = true;
    guard.unlock();
    q->post(request, q->options);  // a refused or failed post is not retried
    guard.lock();
    q->sending = false;
    q->changed.notify_all();
  }
}

bool HttpTransport::flush(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> guard(queue_->lock);
  return queue_->changed.wait_for(guard, timeout, [&] { return queue_->envelopes.empty() && !queue_->sending; });
}

bool HttpTransport::shutdown(std::chrono::milliseconds timeout) {
  bool flushed = flush(timeout);
  {
    std::lock_guard<std::mutex> guard(queue_->lock);
    queue_->envelopes.clear();
    queue_->stopping = true;
    queue_->changed.notify_all();
  }
  // False on a repeated call, such as the destructor's after an explicit shutdown.
  if (sender_.joinable()) {
    if (flushed) {
      // Joining without a completed flush could block until the post under way ends, up to 30
      // seconds with `curl_post`.
      sender_.join();
    } else {
      sender_.detach();  // the post under way ends on its own time-out
    }
  }
  return flushed;
}

}  // namespace vantrel::crash_reporting
