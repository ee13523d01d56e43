/*
 * Feeds pairs of input and expected output to asset_path_of and utf8_lossy and prints the input
 * when a pair differs. The first turns a request address into a lookup path by cutting and
 * decoding it, with index.html for an empty path or a foreign origin. The second puts U+FFFD in
 * place of invalid UTF-8, and the bad%FFbyte row shows the same replacement inside a decoded path.
 */
#include "assets/request_path.h"
#include "window_shell/text.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::assets;

TEST(RequestPath, StepsFromAddressToLookupPath) {
  // The address is cut at whichever of ? and # comes first, so a slash inside a query never
  // reaches the path.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"vantrel://localhost/", "index.html"},
      {"vantrel://localhost", "index.html"},
      {"vantrel://localhost/index.html/", "index.html"},
      {"vantrel://localhost/a/b//", "a/b/"},  // only one trailing slash goes
      {"vantrel://localhost//x", "/x"},       // only one leading slash goes
      {"vantrel://localhost/a?b/c#d", "a"},
      {"vantrel://localhost/a#b?c", "a"},
      {"vantrel://localhost/?only-query", "index.html"},
      {"vantrel://localhost/with%20space", "with space"},
      {"vantrel://localhost/caf%C3%A9", "caf\xC3\xA9"},
      {"vantrel://localhost/bad%FFbyte",
       "bad\xEF\xBF\xBD"
       "byte"},
      {"vantrel://localhost/not%zzescape%4", "not%zzescape%4"},
      {"vantrel://localhost/%2F", "/"},  // decoded after the trailing-slash step
      {"https://example.com/assets/x.js", "index.html"},
      {"vantrel://localhostx/assets/x.js", "index.html"},
  };
  for (const auto& [uri, path] : cases) {
    EXPECT_EQ(asset_path_of(uri, "vantrel://localhost"), path) << uri;
  }
}

TEST(RequestPath, Utf8LossyReplacesEachMaximalInvalidPart) {
  // E2 82 could still begin a valid character, so the x ends one part and gives one mark. C0 can't
  // begin any, so C0 and AF are marked singly.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC3", "\xEF\xBF\xBD"},                                  // truncated
      {"\xE2\x82x", "\xEF\xBF\xBDx"},                            // truncated three-byte sequence: one mark
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong form: two marks
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
      {"a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out) << in;
}
