#include "assets/asset_server.h"
#include "window_shell/streamed_body.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using vantrel::HttpAnswer;
using vantrel::assets::AssetTable;
using vantrel::assets::serve;

namespace {

constexpr std::string_view kOrigin = "vantrel://localhost";
constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' blob: data:; media-src 'self' blob:; connect-src 'self' ipc: http://ipc.localhost; "
    "worker-src 'self' blob:";
// Placeholders that a page carries where a nonce belongs. The table is told both texts, and
// serving puts numbers in their place.
constexpr std::string_view kScriptNonce = "SCRIPT-NONCE-HERE";
constexpr std::string_view kStyleNonce = "STYLE-NONCE-HERE";

const std::string kStartPage =
    "<!doctype html><html lang=\"en\"><head><script type=\"module\" crossorigin "
    "src=\"/assets/index-A1.js\"></script></head><body><div id=\"app\"></div></body></html>";
const std::string kCredits = "<!doctype html><title>credits</title>";
// The inline script has no nonce and relies on a hash listed for this page alone, while the
// external one carries the placeholder.
const std::string kAnalytics =
    "<!doctype html><script>window.x = 1;</script>"
    "<script async src=\"https://stats.invalid/s.js\" nonce=\"SCRIPT-NONCE-HERE\"></script>";
const std::string kMainScript = "console.log('main');";

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& plain, int window_bits = BROTLI_DEFAULT_WINDOW) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_MAX_QUALITY, window_bits, BROTLI_MODE_GENERIC, plain.size(), plain.data(),
                                    &size, out.data()));
  out.resize(size);
  return out;
}

// Gives the first header with exactly this name. Tests compare with the marker text to show that a
// header was not sent.
std::string header(const HttpAnswer& r, std::string_view name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "<missing>";
}

// Splits "script-src 'self' 'x'; img-src blob:" into script-src with two sources and img-src with
// one. The order of sources is kept, as the tests depend on it; the order of directives is lost in
// the map.
std::map<std::string, std::vector<std::string>> directives_of(const std::string& policy) {
  std::map<std::string, std::vector<std::string>> out;
  std::size_t start = 0;
  while (start < policy.size()) {
    auto end = policy.find("; ", start);
    // The last directive has no separator, so it runs to the end of the string, and end + 2 then
    // stops the loop.
    if (end == std::string::npos) end = policy.size();
    std::istringstream words(policy.substr(start, end - start));
    std::string name, source;
    words >> name;
    EXPECT_FALSE(out.count(name)) << "directive twice: " << name;
    auto& sources = out[name];
    while (words >> source) sources.push_back(source);
    start = end + 2;
  }
  return out;
}

struct Fixture {
  // Media entries begin with the signature bytes of their type, and `disguised.gif` holds those of
  // a PNG. Contents with zero bytes need an explicit length, or they would stop at the first zero.
  // The mp4 literal is split so that the f of ftyp isn't read as part of the hex escape.
  std::map<std::string, std::vector<std::uint8_t>> files{
      {"/index.html", bytes_of(kStartPage)},
      {"/sample-credits.html", bytes_of(kCredits)},
      {"/analytics.html", bytes_of(kAnalytics)},
      {"/assets/index-A1.js", bytes_of(kMainScript)},
      {"/assets/index-B2.css", bytes_of("body{margin:0}")},
      {"/assets/webp_enc-C3.wasm", bytes_of(std::string_view("\0asm\1\0\0\0", 8))},
      {"/vantrel-icon.png", bytes_of("\x89PNG\r\n\x1a\n....")},
      {"/fixtures/photo.jpg", bytes_of("\xFF\xD8\xFF\xE0....")},
      {"/fixtures/ball.gif", bytes_of("GIF89a....")},
      {"/fixtures/clip.mp4", bytes_of(std::string_view("\0\0\0\x20"
                                                       "ftypisom....",
                                                       16))},
      {"/fixtures/music.mp3", bytes_of("ID3\x04....")},
      {"/fixtures/provenance.json", bytes_of("[]")},
      {"/interface-licenses.txt", bytes_of("MIT")},
      {"/notes.unknownext", bytes_of("plain words")},
      {"/LICENSE", bytes_of("plain words")},
      {"/fixtures/disguised.gif", bytes_of("\x89PNG\r\n\x1a\n....")},
  };

  AssetTable table(bool with_index = true) const {
    AssetTable t;
    for (const auto& [path, plain] : files) {
      if (!with_index && path == "/index.html") continue;
      t.insert_owned(path, compress(plain), plain.size());
    }
    t.add_global_script_hash("'sha256-MAIN='");
    t.add_global_script_hash("'sha256-MP3PART='");
    t.add_global_script_hash("'sha256-SLIDES='");
    t.add_global_script_hash("'sha256-CODECWORKER='");
    t.add_global_script_hash("'sha256-MP3WORKER='");
    t.add_page_script_hash("/analytics.html", "'sha256-INLINE='");
    t.set_nonce_placeholders(std::string(kScriptNonce), std::string(kStyleNonce));
    return t;
  }
};

class AssetServerTest : public ::testing::Test {
 protected:
  // Declared before `table`, which is built from it.
  Fixture fixture;
  AssetTable table = fixture.table();
  HttpAnswer get(std::string_view uri) { return serve(table, uri, kPolicy, kOrigin); }
};

TEST_F(AssetServerTest, AddressesAnswerTheFileTheyName) {
  struct Case {
    std::string uri;
    std::string body;
    std::string type;
  };
  const std::string base(kOrigin);
  // A trailing slash is dropped, a missing .html is added, query and fragment are cut off at
  // whichever comes first, and %2D becomes a hyphen before the lookup. The origin counts only as a
  // whole: `evil` right after it makes another host, so that address gets the start page even
  // though the rest of it names a file.
  const std::vector<Case> cases{
      {base + "/", kStartPage, "text/html"},
      {base, kStartPage, "text/html"},
      {"", kStartPage, "text/html"},
      {base + "/index.html/", kStartPage, "text/html"},
      {base + "/sample-credits", kCredits, "text/html"},
      {base + "/sample-credits.html", kCredits, "text/html"},
      {base + "/fixtures", kStartPage, "text/html"},
      {base + "/fixtures/", kStartPage, "text/html"},
      // What a POST with a body to the image-edit path gets: only the address counts.
      {base + "/api/vantrel/image-edit", kStartPage, "text/html"},
      {base + "/assets/index-A1.js?v=3#top", kMainScript, "text/javascript"},
      {base + "/assets/index-A1.js#frag?not-a-query", kMainScript, "text/javascript"},
      {base + "/assets/index%2DA1.js", kMainScript, "text/javascript"},
      {base + "/with%20space", kStartPage, "text/html"},
      {base + "/fixtures/provenance.json/", "[]", "application/json"},
      // Other origins are never served their own path.
      {"https://example.com/assets/index-A1.js", kStartPage, "text/html"},
      {base + "evil/assets/index-A1.js", kStartPage, "text/html"},
      {"ipc://localhost/assets/index-A1.js", kStartPage, "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto r = get(c.uri);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(text_of(r.body), c.body);
    EXPECT_EQ(header(r, "Content-Type"), c.type);
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), kOrigin);
  }
}

// The signature wins over the name: `disguised.gif` is answered as image/png. Where neither
// settles it, as with .unknownext or no extension at all, the type is text/html.
TEST_F(AssetServerTest, ContentTypeFollowsSignatureThenExtension) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/index.html", "text/html"},
      {"/assets/index-A1.js", "text/javascript"},
      {"/assets/index-B2.css", "text/css"},
      {"/assets/webp_enc-C3.wasm", "application/wasm"},
      {"/vantrel-icon.png", "image/png"},
      {"/fixtures/photo.jpg", "image/jpeg"},
      {"/fixtures/ball.gif", "image/gif"},
      {"/fixtures/clip.mp4", "video/mp4"},
      {"/fixtures/music.mp3", "audio/mpeg"},
      {"/fixtures/provenance.json", "application/json"},
      {"/interface-licenses.txt", "text/plain"},
      {"/notes.unknownext", "text/html"},
      {"/LICENSE", "text/html"},
      {"/fixtures/disguised.gif", "image/png"},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    const auto r = get(std::string(kOrigin) + path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(header(r, "Content-Type"), type);
    EXPECT_EQ(r.body, fixture.files.at(path));
    // The policy goes with the .html ending, not with the content type: /LICENSE is answered as
    // text/html and still carries no policy.
    EXPECT_EQ(header(r, "Content-Security-Policy") == "<missing>", !path.ends_with(".html"));
  }
}

TEST_F(AssetServerTest, StartPagePolicyAppendsEachGlobalHashOnceAfterTheConfiguredSources) {
  const auto r = get(std::string(kOrigin) + "/index.html");
  const auto policy = directives_of(header(r, "Content-Security-Policy"));
  const auto configured = directives_of(std::string(kPolicy));
  // Compared as a list, since order counts: configured sources stay in front and the hashes follow
  // in the order they were added.
  EXPECT_EQ(policy.at("script-src"),
            (std::vector<std::string>{"'self'", "'wasm-unsafe-eval'", "'sha256-MAIN='", "'sha256-MP3PART='",
                                      "'sha256-SLIDES='", "'sha256-CODECWORKER='", "'sha256-MP3WORKER='"}));
  // Every other directive is served as configured.
  auto others = policy;
  auto configured_others = configured;
  // With script-src taken out of both, the rest has to be equal, so a hash that slipped into
  // style-src would show.
  others.erase("script-src");
  configured_others.erase("script-src");
  EXPECT_EQ(others, configured_others);
  EXPECT_EQ(text_of(r.body), kStartPage);
}

TEST_F(AssetServerTest, AnalyticsPageGetsAFreshNonceEachRequest) {
  const std::regex nonce_attr("nonce=\"([0-9]+)\"");
  std::set<std::string> seen;
  for (int i = 0; i < 2; ++i) {
    const auto r = get(std::string(kOrigin) + "/analytics.html");
    const auto body = text_of(r.body);
    std::smatch m;
    // A browser runs the script only if the nonce in the page is also in the header, so the number
    // is read from the body and then expected in the policy.
    ASSERT_TRUE(std::regex_search(body, m, nonce_attr)) << body;
    EXPECT_EQ(body.find(kScriptNonce), std::string::npos);
    const std::string nonce = m[1];
    seen.insert(nonce);
    EXPECT_EQ(directives_of(header(r, "Content-Security-Policy")).at("script-src"),
              (std::vector<std::string>{"'self'", "'wasm-unsafe-eval'", "'nonce-" + nonce + "'", "'sha256-MAIN='",
                                        "'sha256-MP3PART='", "'sha256-SLIDES='", "'sha256-CODECWORKER='",
                                        "'sha256-MP3WORKER='", "'sha256-INLINE='"}));
  }
  // A set keeps one copy of equal values, so two entries mean the second request got a different
  // nonce.
  EXPECT_EQ(seen.size(), 2u);
}

TEST(AssetServerPolicy, StyleNoncesAndMissingSelfAreHandled) {
  Fixture fixture;
  // Both tags hold the same placeholder, yet each gets a nonce of its own, so the policy has to
  // list two.
  fixture.files["/styled.html"] =
      bytes_of("<style nonce=\"STYLE-NONCE-HERE\">a{}</style><style nonce=\"STYLE-NONCE-HERE\">b{}</style>");
  const auto table = fixture.table();
  const auto r =
      serve(table, "vantrel://localhost/styled", "script-src 'wasm-unsafe-eval'; style-src 'unsafe-inline'", kOrigin);
  const auto policy = directives_of(header(r, "Content-Security-Policy"));
  const auto& script = policy.at("script-src");
  ASSERT_GE(script.size(), 2u);
  // The policy passed in has no 'self' here; serving puts it in front of the sources that were
  // configured.
  EXPECT_EQ(script[0], "'self'");
  EXPECT_EQ(script[1], "'wasm-unsafe-eval'");
  const auto& style = policy.at("style-src");
  ASSERT_EQ(style.size(), 4u);
  EXPECT_EQ(style[0], "'self'");
  EXPECT_EQ(style[1], "'unsafe-inline'");
  EXPECT_NE(style[2], style[3]);
  const auto body = text_of(r.body);
  for (int i = 2; i < 4; ++i) {
    // For 'nonce-42', 10 characters with its quotes, this skips the first 7 and takes 10 - 8 = 2,
    // giving 42.
    const auto number = style[i].substr(7, style[i].size() - 8);  // 'nonce-N'
    EXPECT_NE(body.find("nonce=\"" + number + "\""), std::string::npos) << body;
  }

  // A policy without script-src gets one, led by 'self'.
  const auto bare = serve(table, "vantrel://localhost/", "default-src 'self'", kOrigin);
  EXPECT_EQ(directives_of(header(bare, "Content-Security-Policy")).at("script-src").front(), "'self'");
}

// An empty policy turns off the nonce step as well as the header: the placeholder stays in the
// page as written.
TEST(AssetServerPolicy, WithoutAConfiguredPolicyPagesGoOutUnchanged) {
  Fixture fixture;
  const auto table = fixture.table();
  const auto r = serve(table, "vantrel://localhost/analytics.html", "", kOrigin);
  EXPECT_EQ(header(r, "Content-Security-Policy"), "<missing>");
  EXPECT_EQ(text_of(r.body), kAnalytics);
}

TEST(AssetServerFailure, MissingStartPageAnswers500NamingTheAsset) {
  Fixture fixture;
  const auto table = fixture.table(/*with_index=*/false);
  const auto r = serve(table, "vantrel://localhost/nothing/here?x=1", kPolicy, kOrigin);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(header(r, "Content-Type"), "text/plain");
  // The path is named without its leading slash and without the query.
  EXPECT_EQ(text_of(r.body), "asset not found: nothing/here");
  // Files that exist are still served.
  EXPECT_EQ(serve(table, "vantrel://localhost/sample-credits", kPolicy, kOrigin).status, 200);
}

TEST(AssetServerFailure, CorruptEntryCountsAsAMiss) {
  Fixture fixture;
  auto table = fixture.table();
  const auto plain = bytes_of(std::string(5000, 'x') + "tail");
  auto truncated = compress(plain);
  truncated.resize(truncated.size() / 2);
  struct Case {
    std::string path;
    std::vector<std::uint8_t> stored;
    std::size_t recorded_size;
  };
  const std::vector<Case> cases{
      {"/assets/broken.js", bytes_of("definitely not brotli"), 100},
      {"/assets/truncated.js", truncated, plain.size()},
      {"/assets/longer-than-recorded.js", compress(plain), plain.size() - 1},
      {"/assets/shorter-than-recorded.js", compress(plain), plain.size() + 1},
  };
  for (const auto& c : cases) table.insert_owned(c.path, c.stored, c.recorded_size);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto r = serve(table, std::string(kOrigin) + c.path, kPolicy, kOrigin);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(text_of(r.body), kStartPage);
    EXPECT_FALSE(r.rest);
  }
}

// Bytes that barely compress, behind a leading signature.
std::vector<std::uint8_t> noise(std::size_t size, std::string_view lead) {
  std::vector<std::uint8_t> out(size);
  std::uint32_t x = 2463534242u;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  std::copy(lead.begin(), lead.end(), out.begin());
  return out;
}

// The start of the answer and every piece of its rest, as the window's producer takes them.
struct Drained {
  std::vector<std::uint8_t> bytes;
  vantrel::PieceSource::Step last = vantrel::PieceSource::Step::Done;
};
Drained drain(const HttpAnswer& r) {
  Drained out{r.body};
  if (!r.rest) return out;
  std::vector<std::uint8_t> piece;
  do {
    out.last = r.rest->next(piece, 40000);
    out.bytes.insert(out.bytes.end(), piece.begin(), piece.end());
  } while (out.last == vantrel::PieceSource::Step::More);
  return out;
}

TEST(AssetServerDecompression, LargeFilesFollowTheirFirstPieceWhole) {
  // Highly compressible bytes need many times the compressed size to unpack; noise barely shrinks.
  std::vector<std::uint8_t> repetitive(3 * 1024 * 1024);
  for (std::size_t i = 0; i < repetitive.size(); ++i) repetitive[i] = static_cast<std::uint8_t>((i / 4096) % 7);
  const std::string wasm_magic("\0asm\1\0\0\0", 8);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases{
      {"/big.txt", repetitive},
      {"/assets/codec.wasm", noise(1024 * 1024 + 3, wasm_magic)},
      // Its type comes from the signature in the first piece, not from the name.
      {"/fixtures/disguised.bin", noise(200 * 1024, wasm_magic)},
  };
  AssetTable table;
  table.insert_owned("/index.html", compress(bytes_of("<p>")), 3);
  for (const auto& [path, plain] : cases) table.insert_owned(path, compress(plain), plain.size());
  for (const auto& [path, plain] : cases) {
    SCOPED_TRACE(path);
    const auto r = serve(table, std::string(kOrigin) + path, kPolicy, kOrigin);
    EXPECT_EQ(r.status, 200);
    ASSERT_TRUE(r.rest);
    EXPECT_LT(r.body.size(), plain.size());
    EXPECT_EQ(r.body_length, static_cast<std::int64_t>(plain.size()));
    EXPECT_EQ(header(r, "Content-Type"), path.ends_with(".txt") ? "text/plain" : "application/wasm");
    const auto whole = drain(r);
    EXPECT_EQ(whole.last, vantrel::PieceSource::Step::Done);
    EXPECT_TRUE(whole.bytes == plain);
  }
}

TEST(AssetServerDecompression, AFailureAfterTheFirstPieceEndsTheRest) {
  // The decoder hands out bytes once its ring buffer (the window, 256 KiB here) is full: a cut
  // at three quarters of a 1 MiB file shows only after the first piece.
  const auto plain = noise(1024 * 1024, "");
  auto truncated = compress(plain, 18);
  truncated.resize(truncated.size() * 3 / 4);
  AssetTable table;
  table.insert_owned("/index.html", compress(bytes_of("<p>")), 3);
  table.insert_owned("/truncated.bin", truncated, plain.size());
  table.insert_owned("/longer-than-recorded.bin", compress(plain), plain.size() - 1);
  table.insert_owned("/shorter-than-recorded.bin", compress(plain), plain.size() + 1);
  for (const char* path : {"/truncated.bin", "/longer-than-recorded.bin", "/shorter-than-recorded.bin"}) {
    SCOPED_TRACE(path);
    const auto r = serve(table, std::string(kOrigin) + path, kPolicy, kOrigin);
    EXPECT_EQ(r.status, 200);
    ASSERT_TRUE(r.rest);
    const auto whole = drain(r);
    EXPECT_EQ(whole.last, vantrel::PieceSource::Step::Failed);
    EXPECT_LE(whole.bytes.size(), plain.size());
    EXPECT_TRUE(std::equal(whole.bytes.begin(), whole.bytes.end(), plain.begin()));
  }
}

TEST(AssetServerText, InvalidUtf8InPagesIsReplaced) {
  AssetTable table;
  const auto page = bytes_of(
      "<p>a\xFF"
      "b</p>");
  table.insert_owned("/index.html", compress(page), page.size());
  const auto r = serve(table, "vantrel://localhost/", "script-src 'self'", kOrigin);
  EXPECT_EQ(text_of(r.body),
            "<p>a\xEF\xBF\xBD"
            "b</p>");
}

}  // namespace
