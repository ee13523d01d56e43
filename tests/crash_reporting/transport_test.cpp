/*
 * Sends envelopes through the transport with a recording or blocking function in place of the
 * network, then looks at the requests that function received. Sending only queues an envelope, so
 * a test has to flush before it reads the requests. The first test covers which items pass and how
 * the request is built, the second an unusable endpoint, and the third the queue limit, the flush
 * timeout and shutdown.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

#include "crash_reporting/event_transport.h"
#include "recorder.h"

namespace vantrel::crash_reporting {
namespace {

using namespace std::chrono_literals;

// The part before the @ is the public key, which must reappear in the auth header, and the last
// path segment, 42, is the project, which must reappear in the request path /api/42/envelope/.
constexpr const char* kEndpoint = "https://0123456789abcdef0123456789abcdef@127.0.0.1:1/42";

EnvelopeItem item(const char* type, std::string payload) {
  EnvelopeItem i;
  i.headers["type"] = type;
  i.payload = std::move(payload);
  return i;
}

Envelope envelope_of(std::vector<EnvelopeItem> items) {
  Envelope e;
  e.headers["event_id"] = "00000000000000000000000000000001";
  // Present so that the test can see this header disappear; an envelope that was merely filtered
  // in place would still carry it.
  e.headers["trace"] = {{"public_key", "k"}};
  e.items = std::move(items);
  return e;
}

TEST(EventTransport, LetsOnlyTheEventThrough) {
  const std::string event = R"({"event_id":"00000000000000000000000000000001","level":"fatal"})";
  struct Case {
    const char* name;
    Envelope envelope;
    bool sends;
  };
  // A raw envelope has no items to inspect, so the transport cannot pick an event out of it and
  // must send nothing.
  Envelope raw;
  raw.raw = "not an envelope at all";
  Case cases[] = {
      {"event and minidump", envelope_of({item("event", event), item("attachment", "MDMP")}), true},
      {"attachment before the event", envelope_of({item("attachment", "x"), item("event", event)}), true},
      {"release health", envelope_of({item("session", R"({"sid":"s"})"), item("sessions", "{}")}), false},
      {"a transaction", envelope_of({item("transaction", R"({"type":"transaction"})")}), false},
      {"a client report", envelope_of({item("client_report", R"({"discarded_events":[]})")}), false},
      {"logs and profiles", envelope_of({item("log", "{}"), item("profile", "{}")}), false},
      {"an envelope forwarded raw", raw, false},
  };
  for (auto& c : cases) {
    testing::Recorder recorder;
    auto transport =
        EventTransportFactory(recorder.post()).create_transport_with_options({*parse_dsn(kEndpoint), "t/1", ""});
    transport->send_envelope(c.envelope);
    // The flush is needed in the negative cases too: without it, zero requests could just mean
    // that the sender had not run yet.
    ASSERT_TRUE(transport->flush(5s)) << c.name;
    auto requests = recorder.requests();
    ASSERT_EQ(requests.size(), c.sends ? 1u : 0u) << c.name;
    if (!c.sends) continue;
    // Parses the recorded body again, so the checks apply to the bytes that would be sent. The
    // events are compared as JSON, which leaves key spacing free to differ.
    auto sent = parse_envelope(requests[0].body);
    ASSERT_TRUE(sent) << c.name;
    ASSERT_EQ(sent->items.size(), 1u) << c.name;
    EXPECT_EQ(sent->items[0].type(), "event") << c.name;
    EXPECT_EQ(Event::parse(sent->items[0].payload), Event::parse(event)) << c.name;
    EXPECT_EQ(sent->headers["event_id"], "00000000000000000000000000000001") << c.name;
    EXPECT_FALSE(sent->headers.contains("trace")) << c.name;  // a fresh envelope, not the old headers
    EXPECT_EQ(requests[0].url, "https://127.0.0.1:1/api/42/envelope/");
    EXPECT_EQ(requests[0].headers[1],
              "X-Sentry-Auth: Sentry sentry_version=7, sentry_client=t/1, "
              "sentry_key=0123456789abcdef0123456789abcdef");
  }
}

TEST(EventTransportFactory, WithoutAnEndpointEventsAreSilentlyDropped) {
  testing::Recorder recorder;
  ClientOptions options;
  options.dsn = "not an endpoint";
  auto transport = EventTransportFactory(recorder.post()).create_transport(options);
  // A proper event, which the filter would let through, so the missing request can only come from
  // the unusable endpoint.
  transport->send_envelope(envelope_for_event({{"event_id", "1"}}));
  EXPECT_TRUE(transport->flush(0ms));
  EXPECT_TRUE(transport->shutdown(0ms));
  EXPECT_TRUE(recorder.requests().empty());
}

TEST(HttpTransport, QueueIsBoundedAndFlushWaitsForTheSender) {
  // These locals are captured by reference and used on the sender's thread. Declared before the
  // transport, they are destroyed after it.
  std::mutex lock;
  std::condition_variable released_cv;
  bool released = false;
  int posts = 0;
  HttpPost slow = [&](const HttpRequest&, const TransportOptions&) {
    std::unique_lock<std::mutex> guard(lock);
    released_cv.wait(guard, [&] { return released; });
    ++posts;
    return true;
  };
  HttpTransport transport({*parse_dsn(kEndpoint), "t/1", ""}, slow);
  // Sends 10 more than the queue holds while the sender is blocked. The calls must return at once
  // and discard the surplus; a send that waited for room would hang here, because released is set
  // further down.
  for (std::size_t i = 0; i < HttpTransport::kQueueLimit + 10; ++i) transport.send_envelope(envelope_for_event({}));
  EXPECT_FALSE(transport.flush(50ms));  // the sender is held
  {
    std::lock_guard<std::mutex> guard(lock);
    released = true;
  }
  released_cv.notify_all();
  EXPECT_TRUE(transport.flush(10s));
  // One was taken by the sender before the queue filled, the rest waited up to the limit.
  EXPECT_LE(posts, static_cast<int>(HttpTransport::kQueueLimit) + 1);
  EXPECT_GE(posts, static_cast<int>(HttpTransport::kQueueLimit));
  EXPECT_TRUE(transport.shutdown(1s));
  transport.send_envelope(envelope_for_event({}));  // after shutdown: nothing
  EXPECT_LE(posts, static_cast<int>(HttpTransport::kQueueLimit) + 1);
}

}  // namespace
}  // namespace vantrel::crash_reporting
