/*
 * Runs one blocking libcurl request and collects the response body in memory. `fetch` sets up a
 * handle of its own and gives curl a pointer to a `Transfer` on its stack; `on_data` fills that
 * from inside `curl_easy_perform`, checking the cap before each append and reporting progress
 * after it. Once curl returns, `fetch` weighs its result code, the HTTP status and the `too_large`
 * flag, and answers one error sentence or moves the body out.
 */
#include "updates/fetch.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>

#include "updates/manifest.h"
#include "updates/messages.h"

namespace vantrel::updates {

namespace {

struct Transfer {
  std::vector<std::uint8_t> body;
  std::size_t max_bytes = 0;
  bool too_large = false;
  CURL* curl = nullptr;
  const ChunkCallback* on_chunk = nullptr;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Checked before anything is stored, so the body never passes the cap: with a cap of 10 and 8
  // bytes held, a chunk of 2 is kept and a chunk of 3 ends the transfer.
  if (t->body.size() + n > t->max_bytes) {
    // curl reports the abort as a plain write error; this flag lets `fetch` name the size instead.
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->body.insert(t->body.end(), data, data + n);
  if (t->on_chunk && *t->on_chunk) {
    curl_off_t total = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    (*t->on_chunk)(n, total > 0 ? static_cast<std::size_t>(total) : 0);
  }
  return n;
}

bool curl_ready() {
  // The static runs the global set-up once, even when threads arrive together, and a failure is
  // remembered rather than retried.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace

Result<std::vector<std::uint8_t>> fetch(const std::string& url, const FetchLimits& limits, const std::string& what,
                                        const ChunkCallback& on_chunk) {
  if (!is_https_address(url)) return fail(text::kNotHttps);
  if (!curl_ready()) return fail(text::fetch_failed(what, "the network library could not start"));
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail(text::fetch_failed(what, "the network library could not start"));

  Transfer t;
  t.max_bytes = limits.max_bytes;
  t.curl = curl.get();
  t.on_chunk = &on_chunk;
  char error[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Statuses of 400 and above end the transfer with an error code, so an error page is not
  // collected as the body.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, limits.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_s);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes_per_s);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.low_speed_time_s);
  if (limits.total_timeout_s > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.total_timeout_s);
  // Refuses early when the announced length is over the cap; `on_data` catches a body whose length
  // was not announced.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Vantrel-updater");

  const auto started = std::chrono::steady_clock::now();
  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // The second half covers answers that curl counts as success, such as a 304.
  if (code == CURLE_HTTP_RETURNED_ERROR || (code == CURLE_OK && (status < 200 || status > 299))) {
    return fail(text::server_status(status));
  }
  if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) return fail(text::too_large(what, limits.max_bytes));
  if (code == CURLE_UNSUPPORTED_PROTOCOL) return fail(text::kNotHttps);
  // The stall limit ends a transfer with the same code as the limit for the whole request; a
  // transfer that ran for about that long met the latter.
  const auto elapsed = std::chrono::steady_clock::now() - started;
  // With a limit of 60, a time-out after 59 seconds or more is put down to the whole request; one
  // after 35 seconds falls through to curl's own text.
  if (code == CURLE_OPERATION_TIMEDOUT && limits.total_timeout_s > 0 &&
      elapsed >= std::chrono::seconds(limits.total_timeout_s) - std::chrono::seconds(1)) {
    return fail(text::timed_out(what, limits.total_timeout_s));
  }
  if (code != CURLE_OK) return fail(text::fetch_failed(what, error[0] ? error : curl_easy_strerror(code)));
  return std::move(t.body);
}

}  // namespace vantrel::updates
