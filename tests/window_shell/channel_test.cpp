/*
 * Drives the command channel with hand-made requests and checks what reaches the router and what
 * goes back to the page. A harness keeps routed commands and answers in two lists, so a test can
 * answer a command later and see the encoded result. The request helper builds one that passes the
 * key and origin checks, and each refusal test then spoils one part of it. Other tests cover
 * attachments, file answers, preflight and the layout headers.
 */
#include <gtest/gtest.h>

#include "window_shell/channel.h"
#include "window_shell/file_handoff.h"
#include "window_shell/messages.h"

using namespace vantrel;

namespace {

// Made once and shared by the harness and post(), so a request carries the right key unless a test
// passes another.
const std::string kKey = generate_channel_key();

// Its callbacks hold a pointer to the harness, so it has to stay where it was built while the
// channel or an unanswered request is in use.
struct Harness {
  std::vector<CommandRequest> routed;
  std::vector<HttpAnswer> answers;
  CommandChannel channel{kKey, "vantrel://localhost", "main",
                         [this](CommandRequest r) { routed.push_back(std::move(r)); }};

  void send(ChannelRequest r) {
    channel.handle(std::move(r), [this](HttpAnswer a) { answers.push_back(std::move(a)); });
  }
};

// An empty key leaves the header out altogether, which is how the tests send a request without
// one.
ChannelRequest post(const std::string& path, const std::string& body, const std::string& key = kKey) {
  ChannelRequest r;
  r.method = "POST";
  r.uri = "ipc://localhost/" + path;
  if (!key.empty()) r.headers["x-vantrel-key"] = key;
  r.headers["origin"] = "vantrel://localhost";
  r.body = body;
  r.webview_label = "main";
  r.window_label = "main";
  r.page_uri = "vantrel://localhost/";
  return r;
}

}  // namespace

TEST(Channel, KeyIsRandomHex) {
  EXPECT_EQ(kKey.size(), 64u);
  EXPECT_EQ(kKey.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(generate_channel_key(), kKey);
  // Both placeholders are replaced, not just the first.
  EXPECT_EQ(with_channel_key("a@@VANTREL_CHANNEL_KEY@@b@@VANTREL_CHANNEL_KEY@@", "K"), "aKbK");
}

// A refused request leaves a single line on standard error and gets no answer, so the page learns
// nothing about the reason.
TEST(Channel, RefusedRequestsAreNeitherDispatchedNorAnswered) {
  struct Case {
    const char* what;
    ChannelRequest request;
    const char* line;
  };
  // As long as the real key, so that the content and not the length decides.
  auto wrong = post("crash_reporting_enabled", "{}", std::string(64, 'a'));
  auto none = post("crash_reporting_enabled", "{}", "");
  auto other_view = post("crash_reporting_enabled", "{}");
  other_view.webview_label = "second";
  auto other_page = post("crash_reporting_enabled", "{}");
  other_page.page_uri = "https://example.com/";
  auto other_origin = post("crash_reporting_enabled", "{}");
  // Browsers send the word "null" as the origin of a page whose origin is opaque, such as a
  // sandboxed frame.
  other_origin.headers["origin"] = "null";
  Case cases[] = {
      {"wrong key", wrong, shell_text::kRefusedWrongKey},
      {"no key", none, shell_text::kRefusedWrongKey},
      {"another web view", other_view, shell_text::kRefusedOrigin},
      {"a page of another scheme", other_page, shell_text::kRefusedOrigin},
      {"another origin", other_origin, shell_text::kRefusedOrigin},
  };
  for (auto& c : cases) {
    Harness h;
    ::testing::internal::CaptureStderr();
    h.send(c.request);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(h.routed.empty()) << c.what;
    EXPECT_TRUE(h.answers.empty()) << c.what;
    EXPECT_EQ(err, std::string(c.line) + "\n") << c.what;
    // Neither the real key nor the one that was sent may appear in the log line.
    EXPECT_EQ(err.find(kKey), std::string::npos);
    EXPECT_EQ(err.find(std::string(64, 'a')), std::string::npos);
  }
}

TEST(Channel, RoutesDecodedNamesAndAnswersOnceWithTheAnswerKind) {
  Harness h;
  // The command name is percent-encoded in the path: %3A is ":" and %7C is "|".
  h.send(post("plugin%3Aevent%7Clisten", R"({"event":"e","bytes":[1,2]})"));
  ASSERT_EQ(h.routed.size(), 1u);
  auto& r = h.routed[0];
  EXPECT_EQ(r.name, "plugin:event|listen");
  EXPECT_EQ(r.window_label, "main");
  EXPECT_TRUE(r.local_origin);
  EXPECT_EQ(r.args.text("x", "event").value(), "e");

  r.answer(Answer::raw({0, 255, 7}));
  r.answer(Answer::json(1));  // a second answer is ignored
  ASSERT_EQ(h.answers.size(), 1u);
  const auto& a = h.answers[0];
  EXPECT_EQ(a.status, 200);
  // Header names are looked up here in lower case and elsewhere in mixed case; both must find the
  // entry.
  EXPECT_EQ(*a.header("access-control-allow-origin"), "vantrel://localhost");
  EXPECT_EQ(*a.header("X-Vantrel-Answer"), "bytes");
  // A page may read a custom header of a cross-origin answer only if it is listed here; otherwise
  // it could not tell bytes from JSON.
  EXPECT_NE(a.header("Access-Control-Expose-Headers")->find("X-Vantrel-Answer"), std::string::npos);
  EXPECT_EQ(a.body, (std::vector<std::uint8_t>{0, 255, 7}));
}

// Values, null and errors all travel as JSON text, so an error message arrives as a quoted string.
// The header tells an error from a value.
TEST(Channel, AnswerEncodings) {
  auto json = encode_answer(Answer::json({{"available", false}}), "vantrel://localhost");
  EXPECT_EQ(*json.header("X-Vantrel-Answer"), "json");
  EXPECT_EQ(std::string(json.body.begin(), json.body.end()), R"({"available":false})");
  auto null = encode_answer(Answer::null(), "o");
  EXPECT_EQ(std::string(null.body.begin(), null.body.end()), "null");
  auto error = encode_answer(Answer::failure("Command x not found"), "o");
  EXPECT_EQ(*error.header("X-Vantrel-Answer"), "error");
  EXPECT_EQ(std::string(error.body.begin(), error.body.end()), "\"Command x not found\"");
}

// With an id, the answer holds only the id and the size, and the open file travels next to it in
// the handoff. The page uses the id to match the two.
TEST(Channel, AFileAnswerGoesBesideTheChannelOnlyToAPageThatGaveAnId) {
  Harness h;
  auto r = post("read_source_file", R"({"token":"t"})");
  const std::string id = "0c6f8a2e-5b1d-4c3a-9e7f-112233445566";
  r.headers["x-vantrel-bytes-id"] = id;
  h.send(r);
  ASSERT_EQ(h.routed.size(), 1u);
  EXPECT_TRUE(h.routed[0].bytes_by_message);
  int closed = -1;
  // 42 is not a real descriptor: the closer passed in only records the number, so nothing is
  // closed in the test process.
  h.routed[0].answer(Answer::opened_file(std::make_shared<FileHandoff>(42, 7, "short", [&](int fd) { closed = fd; })));
  ASSERT_EQ(h.answers.size(), 1u);
  EXPECT_EQ(*h.answers[0].header("X-Vantrel-Answer"), "message");
  EXPECT_EQ(Json::parse(std::string(h.answers[0].body.begin(), h.answers[0].body.end())),
            (Json{{"id", id}, {"size", 7}}));
  ASSERT_TRUE(h.answers[0].handoff);
  EXPECT_EQ(h.answers[0].handoff_id, id);
  // Dropping the stored answer has to release the last reference, which shows that the routed
  // request does not keep one after answering.
  h.answers.clear();
  EXPECT_EQ(closed, 42);  // the last holder closed the descriptor

  // No id, or one that is not a UUID: the request is an ordinary one, and a file answer is refused.
  for (const char* bad : {"", "../x", "0C6F8A2E-5B1D-4C3A-9E7F-112233445566"}) {
    // The ids tried are none, a path, and a UUID in capitals, so only the lower-case form is
    // accepted.
    Harness plain;
    auto q = post("read_source_file", R"({"token":"t"})");
    if (*bad) q.headers["x-vantrel-bytes-id"] = bad;
    plain.send(q);
    ASSERT_EQ(plain.routed.size(), 1u);
    EXPECT_FALSE(plain.routed[0].bytes_by_message) << bad;
    plain.routed[0].answer(Answer::opened_file(std::make_shared<FileHandoff>(-1, 7, "short")));
    EXPECT_EQ(*plain.answers[0].header("X-Vantrel-Answer"), "error");
    EXPECT_FALSE(plain.answers[0].handoff);
  }
}

// A browser sends the preflight by itself and without the custom headers, so a key cannot be asked
// for. The answer must name X-Vantrel-Key as allowed, or the browser would hold back the real
// request.
TEST(Channel, PreflightIsAnsweredWithoutAKey) {
  Harness h;
  ChannelRequest r = post("write_export_file", "", "");
  r.method = "OPTIONS";
  h.send(r);
  EXPECT_TRUE(h.routed.empty());
  ASSERT_EQ(h.answers.size(), 1u);
  EXPECT_EQ(*h.answers[0].header("Access-Control-Allow-Origin"), "vantrel://localhost");
  EXPECT_NE(h.answers[0].header("Access-Control-Allow-Headers")->find("X-Vantrel-Key"), std::string::npos);
}

// The body is valid JSON but an array, and arguments are looked up by name. Since the key was
// right, the page gets an error instead of silence.
TEST(Channel, ABodyThatIsNotAnObjectIsAnError) {
  Harness h;
  h.send(post("write_export_file", "[1,2]"));
  EXPECT_TRUE(h.routed.empty());
  ASSERT_EQ(h.answers.size(), 1u);
  EXPECT_EQ(*h.answers[0].header("X-Vantrel-Answer"), "error");
}

TEST(Channel, ByteBuffersSentBesideTheJsonBecomeByteArguments) {
  Harness h;
  // The placeholder object stands for attachment 0 and is replaced by its bytes before routing, so
  // the command sees an ordinary byte argument.
  auto r = post("write_export_file", R"({"token":"t","bytes":{"__vantrel_attachment__":0}})");
  r.attachments = {{9, 8, 7}};
  h.send(r);
  ASSERT_EQ(h.routed.size(), 1u);
  EXPECT_EQ(h.routed[0].args.bytes("write_export_file", "bytes").value(), (std::vector<std::uint8_t>{9, 8, 7}));
  EXPECT_EQ(h.routed[0].args.text("write_export_file", "token").value(), "t");

  // An attachment the body does not carry (a body that ended early, a forged index) is refused.
  for (const char* body : {R"({"bytes":{"__vantrel_attachment__":1}})",
                           R"({"a":{"__vantrel_attachment__":0},"b":{"__vantrel_attachment__":0}})"}) {
    Harness refused;
    auto bad = post("write_export_file", body);
    // With one attachment, index 1 is out of range. In the second body index 0 is valid but used
    // twice, which is refused as well.
    bad.attachments = {{1}};
    refused.send(bad);
    EXPECT_TRUE(refused.routed.empty()) << body;
    ASSERT_EQ(refused.answers.size(), 1u);
    EXPECT_EQ(*refused.answers[0].header("X-Vantrel-Answer"), "error");
  }
}

// The incomplete mark has to be reported as such, with the command's name, and the command must
// not run on what did arrive.
TEST(Channel, ABodyShorterThanItsLayoutIsRefusedWithTheArgumentError) {
  Harness h;
  auto r = post("pick_source_files", "");
  r.body_incomplete = true;
  h.send(r);
  EXPECT_TRUE(h.routed.empty());
  ASSERT_EQ(h.answers.size(), 1u);
  EXPECT_EQ(*h.answers[0].header("X-Vantrel-Answer"), "error");
  EXPECT_EQ(std::string(h.answers[0].body.begin(), h.answers[0].body.end()),
            Json(shell_text::invalid_body("pick_source_files", "the body is shorter than its declared length")).dump());
}

TEST(Channel, BodyLayoutFromHeaders) {
  using Headers = std::map<std::string, std::string>;
  // Describes 12 bytes of JSON and three attachments of 3, 0 and 5 bytes. The empty one keeps its
  // place, so the later index does not shift.
  auto layout = body_layout(Headers{{"x-vantrel-json-length", "12"}, {"x-vantrel-attachments", "3,0,5"}});
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->json_length, 12u);
  EXPECT_EQ(layout->attachments, (std::vector<std::size_t>{3, 0, 5}));
  EXPECT_FALSE(body_layout(Headers{{"x-vantrel-json-length", "12"}}));  // plain JSON body
  // Empty items, signs, letters and a trailing comma are refused, and so is 2147483648, which is 2
  // to the power of 31. One bad item voids the whole layout.
  for (const char* lengths : {"3,,5", "-1", "3,x", "2147483648", "1,"}) {
    EXPECT_FALSE(body_layout(Headers{{"x-vantrel-json-length", "2"}, {"x-vantrel-attachments", lengths}})) << lengths;
  }
}
