/*
 * Checks the two steps that turn a suggested download name into a path: reducing it to a plain
 * file name, then adding a counter until the path is free. Existence is asked through a callback,
 * so no real files are touched.
 */
#include <gtest/gtest.h>

#include <set>

#include "window_shell/download_names.h"

using vantrel::safe_download_name;
using vantrel::unique_download_path;

TEST(Downloads, ANameThatIsTakenGetsACounterBeforeItsExtension) {
  struct Case {
    std::set<std::string> present;
    std::string name, expected;
  } cases[] = {
      {{}, "clip.mp4", "/d/clip.mp4"},
      {{"/d/clip.mp4"}, "clip.mp4", "/d/clip (2).mp4"},
      {{"/d/clip.mp4", "/d/clip (2).mp4"}, "clip.mp4", "/d/clip (3).mp4"},
      {{"/d/vantrel-exports.zip"}, "vantrel-exports.zip", "/d/vantrel-exports (2).zip"},
      {{"/d/a.tar.gz"}, "a.tar.gz", "/d/a.tar (2).gz"},
      {{"/d/README"}, "README", "/d/README (2)"},
      {{"/d/.hidden"}, ".hidden", "/d/.hidden (2)"},
  };
  for (const auto& c : cases) {
    auto exists = [&](const std::string& p) { return c.present.count(p) > 0; };
    // The counter starts at 2 and goes before the last dot only, so `a.tar.gz` becomes `a.tar
    // (2).gz`. A leading dot does not begin an extension, hence `.hidden (2)`.
    EXPECT_EQ(unique_download_path("/d", c.name, exists), c.expected) << c.name;
  }
}

TEST(Downloads, SuggestedNamesCannotLeaveTheFolder) {
  EXPECT_EQ(safe_download_name("clip.mp4"), "clip.mp4");
  EXPECT_EQ(safe_download_name("../../.bashrc"), ".bashrc");
  EXPECT_EQ(safe_download_name("a/b\\c.png"), "c.png");
  // Nothing usable remains of these two names, so a fixed name takes their place.
  EXPECT_EQ(safe_download_name(".."), "download");
  EXPECT_EQ(safe_download_name(""), "download");
  EXPECT_EQ(safe_download_name("x\n.gif"), "x.gif");
}
