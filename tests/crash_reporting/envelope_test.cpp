#include "crash_reporting/envelope.h"

#include <gtest/gtest.h>

#include "crash_reporting/dsn.h"

namespace vantrel::crash_reporting {
namespace {

TEST(Envelope, WritesAndReadsItsOwnEnvelopes) {
  Event event = {{"event_id", "abc"}, {"message", "line\nbreak"}};
  auto envelope = envelope_for_event(
      event, {Attachment{"crash.dmp", "application/octet-stream", "event.minidump", std::string("MDMP\n\0\x01", 7)}});
  auto text = serialize_envelope(envelope);
  auto parsed = parse_envelope(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->headers["event_id"], "abc");
  EXPECT_TRUE(parsed->headers.contains("sent_at"));
  ASSERT_EQ(parsed->items.size(), 2u);
  EXPECT_EQ(parsed->items[0].type(), "event");
  EXPECT_EQ(Event::parse(parsed->items[0].payload), event);
  EXPECT_EQ(parsed->items[1].type(), "attachment");
  EXPECT_EQ(parsed->items[1].headers["attachment_type"], "event.minidump");
  EXPECT_EQ(parsed->items[1].payload, std::string("MDMP\n\0\x01", 7));
  EXPECT_EQ(find_event(*parsed), event);
}

struct ParseCase {
  const char* name;
  std::string text;
  int items;  // -1: not an envelope
  const char* first_payload;
};

TEST(Envelope, ReadsWhatThePageSendsAndRefusesTheRest) {
  const ParseCase cases[] = {
      {"items without length run to the newline",
       "{}\n{\"type\":\"session\"}\n{\"sid\":1}\n{\"type\":\"client_report\"}\n{}", 2, "{\"sid\":1}"},
      {"a length holds newlines", "{\"event_id\":\"x\"}\n{\"type\":\"event\",\"length\":4}\n{\n\n}\n", 1, "{\n\n}"},
      {"a header only", "{\"dsn\":\"https://k@h/1\"}\n", 0, nullptr},
      {"a header that is not an object", "[1]\n", -1, nullptr},
      {"not JSON at all", "hello", -1, nullptr},
      {"an item header that is not JSON", "{}\n{type:event}\n{}", -1, nullptr},
      {"a length past the end", "{}\n{\"type\":\"event\",\"length\":50}\n{}", -1, nullptr},
      {"a negative length", "{}\n{\"type\":\"event\",\"length\":-1}\n{}", -1, nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = parse_envelope(c.text);
    if (c.items < 0) {
      EXPECT_FALSE(parsed) << c.name;
      continue;
    }
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(static_cast<int>(parsed->items.size()), c.items) << c.name;
    if (c.first_payload) {
      EXPECT_EQ(parsed->items[0].payload, c.first_payload) << c.name;
    }
  }
}

TEST(Envelope, AnEventItemThatIsNotAnObjectIsNoEvent) {
  auto parsed = parse_envelope("{}\n{\"type\":\"event\"}\n[1,2]\n");
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(find_event(*parsed));
}

TEST(Dsn, ParsesTheServiceForm) {
  auto dsn = parse_dsn("https://0123456789abcdef0123456789abcdef@o1234567890123456.ingest.example.io/4500000000000001");
  ASSERT_TRUE(dsn);
  EXPECT_EQ(dsn->public_key, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(dsn->host, "o1234567890123456.ingest.example.io");
  EXPECT_EQ(dsn->project_id, "4500000000000001");
  EXPECT_EQ(dsn->envelope_url(), "https://o1234567890123456.ingest.example.io/api/4500000000000001/envelope/");
  EXPECT_EQ(dsn->auth_header("c/1"),
            "Sentry sentry_version=7, sentry_client=c/1, sentry_key=0123456789abcdef0123456789abcdef");

  auto local = parse_dsn("http://key:secret@127.0.0.1:8443/prefix/7");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->public_key, "key");
  EXPECT_EQ(local->envelope_url(), "http://127.0.0.1:8443/prefix/api/7/envelope/");
  EXPECT_EQ(local->to_string(), "http://key@127.0.0.1:8443/prefix/7");
}

TEST(Dsn, RefusesMalformedEndpoints) {
  for (const char* text : {"", "not a url", "ftp://k@h/1", "https://h/1", "https://@h/1", "https://k@/1", "https://k@h",
                           "https://k@h/", "https://k@h/abc", "https://k@h:port/1", "https://k@h/1?x=1"}) {
    EXPECT_FALSE(parse_dsn(text)) << text;
  }
}

}  // namespace
}  // namespace vantrel::crash_reporting
