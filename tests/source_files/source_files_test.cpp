/*
 * Checks the SourceFiles store against real files in a temporary folder, with the file manager
 * replaced by a recorder. Paths go in through register_paths, which answers tokens, and reading,
 * opening, revealing and releasing then work from the token alone. Two tables pair a function that
 * prepares a file with the result expected for it. One test uses a token source that fails midway,
 * to show that the store stays unavailable afterwards. The last test checks the name and text
 * helpers without a store.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <regex>
#include <stdexcept>

#include "source_files/messages.h"
#include "source_files/source_files.h"
#include "source_files/text.h"
#include "test_support.h"
#include "window_shell/text.h"

using namespace vantrel;
using vantrel::testing::TempDir;
namespace msg = vantrel::source_messages;

namespace {

using vantrel::testing::RecordingFileManager;

// What reveal answered; the recording file manager answers at once.
Result<void> reveal_now(SourceFiles& files, const std::string& token) {
  // Starts as a failure, so a reveal that never calls back cannot pass as a success. The callback
  // writes to this local, so it has to run before the function returns.
  Result<void> answer = fail("no answer");
  files.reveal(token, [&answer](Result<void> r) { answer = std::move(r); });
  return answer;
}

// A store with the real file operations and random tokens. The manager is kept beside it so tests
// can see what was shown.
struct Store {
  std::shared_ptr<RecordingFileManager> manager = std::make_shared<RecordingFileManager>();
  // The manager must be declared above this member: members are initialized in order of
  // declaration, and this initializer reads it.
  SourceFiles files{files::system_file_ops(), manager, files::new_token};

  // For a path that has a file name. One without gives an empty list, and at(0) then throws, which
  // fails the test instead of reading past the end.
  std::string token_for(const std::string& path) {
    auto r = files.register_paths({path});
    EXPECT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().size(), 1u);
    return r.value().at(0).token;
  }
};

std::string sparse_file(const TempDir& dir, const std::string& name, off_t size) {
  std::string path = dir.file(name);
  // Growing a file with truncate writes no data, so on file systems with sparse files even the 8
  // GiB case takes almost no space or time.
  EXPECT_EQ(truncate(path.c_str(), size), 0);
  return path;
}

}  // namespace

// ---- reading by token -------------------------------------------------------------------

struct ReadCase {
  const char* what;
  std::function<std::string(const TempDir&)> make;  // answers the path to register
  // A case that passes {} here gets an empty std::function in place of this default, so the test
  // checks it before calling.
  std::function<void(const TempDir&)> after_register = [](const TempDir&) {};
  std::string error;    // empty: the read succeeds
  long long size = -1;  // expected size on success
};

// GoogleTest finds this by its name and prints the case's description where it would otherwise
// dump the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ReadSource : public ::testing::TestWithParam<ReadCase> {};

// Read here, or opened for the page to read from the descriptor: the same answer either way.
TEST_P(ReadSource, AnswersBytesOrTheRightSentence) {
  const auto& c = GetParam();
  TempDir dir;
  Store store;
  // The order matters: the file is made, then registered, and only then changed by after_register.
  // This is how a case can delete a file that already has a token.
  std::string token = store.token_for(c.make(dir));
  if (c.after_register) c.after_register(dir);
  auto bytes = store.files.read(token);
  // Uses the same token again, since reading does not use it up.
  auto opened = store.files.open(token);
  if (c.error.empty()) {
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(static_cast<long long>(bytes.value().size()), c.size);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(static_cast<long long>(opened.value()->size), c.size);
    EXPECT_EQ(opened.value()->incomplete, msg::kReadIncomplete);
  } else {
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error(), c.error);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), c.error);
  }
}

// The limit is 100 * 1024 * 1024 = 104,857,600 bytes and is itself allowed; one byte more gives
// kTooLarge. The 8 GiB case is 2^33 bytes, whose low 32 bits are all zero, so a size cut to 32
// bits would look like an empty file and pass.
INSTANTIATE_TEST_SUITE_P(
    SourceFiles, ReadSource,
    ::testing::Values(
        ReadCase{"exactly the limit",
                 [](const TempDir& d) { return sparse_file(d, "full.bin", 104'857'600); },
                 {},
                 "",
                 104'857'600},
        ReadCase{"one byte over",
                 [](const TempDir& d) { return sparse_file(d, "over.bin", 104'857'601); },
                 {},
                 msg::kTooLarge},
        ReadCase{"far over the limit",
                 [](const TempDir& d) { return sparse_file(d, "huge.bin", 8LL << 30); },
                 {},
                 msg::kTooLarge},
        ReadCase{"empty file", [](const TempDir& d) { return d.file("empty.mp4"); }, {}, "", 0},
        ReadCase{"a folder", [](const TempDir& d) { return d.path().string(); }, {}, msg::kNotRegular},
        // Without a non-blocking open this read would wait for a writer for ever.
        ReadCase{"a named pipe without writer",
                 [](const TempDir& d) {
                   auto p = (d.path() / "pipe").string();
                   // The pipe has a name on disk like a file, but its type is not regular, so it
                   // must be refused by type and not by a failed open.
                   EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
                   return p;
                 },
                 {},
                 msg::kNotRegular},
        ReadCase{"a character device", [](const TempDir&) { return std::string("/dev/zero"); }, {}, msg::kNotRegular},
        ReadCase{"deleted after it was registered", [](const TempDir& d) { return d.file("gone.mp4", "x"); },
                 [](const TempDir& d) { std::filesystem::remove(d.path() / "gone.mp4"); },
                 "No such file or directory (os error 2)"},
        ReadCase{"a symbolic link to a file",
                 [](const TempDir& d) {
                   // The target holds five bytes, and the case expects size 5: links are followed
                   // to the file they name.
                   d.file("real.mp4", "12345");
                   auto link = (d.path() / "link.mp4").string();
                   EXPECT_EQ(symlink((d.path() / "real.mp4").c_str(), link.c_str()), 0);
                   return link;
                 },
                 {},
                 "",
                 5},
        ReadCase{"a name that is not UTF-8",
                 [](const TempDir& d) {
                   // The raw byte 0xff is part of the name on disk. The read succeeds only if the
                   // store opens the path byte for byte, and not the repaired name meant for
                   // display.
                   return d.file(
                       "bad\xff"
                       "name.wav",
                       "abc");
                 },
                 {},
                 "",
                 3}),
    [](const auto& info) {
      std::string name = info.param.what;
      // GoogleTest allows only letters, digits and underscores in these names, so "exactly the
      // limit" becomes exactly_the_limit. The cast is needed because isalnum is undefined for
      // negative char values.
      for (auto& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(SourceFiles, ReadAnswersTheFileContent) {
  TempDir dir;
  Store store;
  // The length 4 is required: the content begins with a zero byte, so without it the string would
  // be empty.
  auto token = store.token_for(dir.file("clip.mp4", std::string("\x00\x01\xfe\xff", 4)));
  auto bytes = store.files.read(token);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes.value(), (std::vector<std::uint8_t>{0, 1, 0xfe, 0xff}));
}

// ---- tokens, registration and release -----------------------------------------------------

TEST(SourceFiles, SamePathTwiceGetsTwoTokensThatLiveApart) {
  TempDir dir;
  Store store;
  std::string path = dir.file("clip.mp4", "data");
  // Duplicates are not merged; each entry in the list gets a source of its own.
  auto sources = store.files.register_paths({path, path});
  ASSERT_TRUE(sources.ok());
  ASSERT_EQ(sources.value().size(), 2u);
  const auto& a = sources.value()[0];
  const auto& b = sources.value()[1];
  // The form of a random UUID in lower case: the third group starts with the version digit 4, and
  // the fourth with 8, 9, a or b.
  static const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  EXPECT_TRUE(std::regex_match(a.token, v4)) << a.token;
  EXPECT_TRUE(std::regex_match(b.token, v4)) << b.token;
  EXPECT_NE(a.token, b.token);
  EXPECT_EQ(a.name, "clip.mp4");

  // Only the first token goes; the second, for the same path, must still read the file.
  ASSERT_TRUE(store.files.release(a.token).ok());
  EXPECT_EQ(store.files.read(a.token).error(), msg::kUnknownToken);
  EXPECT_EQ(reveal_now(store.files, a.token).error(), msg::kUnknownToken);
  EXPECT_TRUE(store.files.read(b.token).ok());
  // Releasing again, or a token never given out, is no error.
  EXPECT_TRUE(store.files.release(a.token).ok());
  EXPECT_TRUE(store.files.release("not-a-token").ok());
}

TEST(SourceFiles, PathsWithoutAFileNameAreSkippedInOrder) {
  Store store;
  // Seven paths go in and four sources come out. "/", "/media/.." and the empty path have no final
  // name, while the trailing slash of "/media/b dir/" is ignored.
  auto sources = store.files.register_paths(
      {"/media/a.mp4", "/", "/media/..", "", "/media/b dir/", "rel/c.gif", "/m/bad\xff.wav"});
  ASSERT_TRUE(sources.ok());
  std::vector<std::string> names;
  for (auto& s : sources.value()) names.push_back(s.name);
  // The byte 0xff cannot stand in UTF-8 text, so the name shows U+FFFD, which is ef bf bd in
  // UTF-8.
  EXPECT_EQ(names, (std::vector<std::string>{"a.mp4", "b dir", "c.gif", "bad\xef\xbf\xbd.wav"}));
  // The path is kept exactly as given.
  EXPECT_EQ(store.files.path(sources.value()[1].token).value(), "/media/b dir/");
}

TEST(SourceFiles, SourceJsonHasTokenThenName) {
  Json list = to_json(std::vector<Source>{{"t-1", "a\xef\xbf\xbd.mp4"}});
  ASSERT_TRUE(list.is_array());
  // Exactly two keys: the path itself is not handed out with the token.
  EXPECT_EQ(list[0].size(), 2u);
  EXPECT_EQ(list[0]["token"], "t-1");
  EXPECT_EQ(list[0]["name"], "a\xef\xbf\xbd.mp4");
}

TEST(SourceFiles, ABrokenLockAnswersUnavailableForTheRestOfTheProcess) {
  std::atomic<int> drawn{0};
  SourceFiles store(files::system_file_ops(), std::make_shared<RecordingFileManager>(), [&]() -> std::string {
    // The first registration draws 1. The second draws 2 for two.mp4 and throws at 3 for
    // three.mp4, in the middle of its list.
    if (++drawn == 3) throw std::runtime_error("random source failed");
    return "token-" + std::to_string(drawn.load());
  });
  auto first = store.register_paths({"/a/one.mp4"});
  ASSERT_TRUE(first.ok());

  auto failed = store.register_paths({"/a/two.mp4", "/a/three.mp4"});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), msg::kUnavailable);

  // The token source would work again from here on, so these answers come from the store staying
  // broken. Even token-1, which was valid before, is no longer served, and release, which
  // otherwise accepts unknown tokens, fails too.
  EXPECT_EQ(store.register_paths({"/a/four.mp4"}).error(), msg::kUnavailable);
  EXPECT_EQ(store.path("token-1").error(), msg::kUnavailable);
  EXPECT_EQ(store.release("token-1").error(), msg::kUnavailable);
  EXPECT_EQ(store.read("token-1").error(), msg::kUnavailable);
  EXPECT_EQ(reveal_now(store, "token-1").error(), msg::kUnavailable);
}

// ---- reveal --------------------------------------------------------------------------------

struct RevealCase {
  // Used unchanged as the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  std::function<std::string(const TempDir&)> make;
  bool shown;  // false: "The original file could not be found"
};

void PrintTo(const RevealCase& c, std::ostream* os) { *os << c.what; }

class RevealSource : public ::testing::TestWithParam<RevealCase> {};

TEST_P(RevealSource, ShowsOnlyExistingRegularFiles) {
  const auto& c = GetParam();
  TempDir dir;
  Store store;
  std::string path = c.make(dir);
  auto token = store.token_for(path);
  // Runs for each case but matters to the "deleted" one, the only one that makes gone.mp4;
  // removing a missing file is not an error. It must come after registration, so that the token
  // exists before the file goes.
  std::filesystem::remove(dir.path() / "gone.mp4");
  auto r = reveal_now(store.files, token);
  if (c.shown) {
    ASSERT_TRUE(r.ok()) << r.error();
    // The path is shown as registered. For the link case that is l.mp4, not the real.mp4 it points
    // to.
    EXPECT_EQ(store.manager->shown, std::vector<std::string>{path});
  } else {
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), msg::kNotFound);
    // A refused reveal must not reach the file manager at all.
    EXPECT_TRUE(store.manager->shown.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    SourceFiles, RevealSource,
    ::testing::Values(RevealCase{"file", [](const TempDir& d) { return d.file("a.mp4", "x"); }, true},
                      RevealCase{"link",
                                 [](const TempDir& d) {
                                   d.file("real.mp4", "x");
                                   auto l = (d.path() / "l.mp4").string();
                                   EXPECT_EQ(symlink((d.path() / "real.mp4").c_str(), l.c_str()), 0);
                                   return l;
                                 },
                                 true},
                      RevealCase{"folder", [](const TempDir& d) { return d.path().string(); }, false},
                      RevealCase{"deleted", [](const TempDir& d) { return d.file("gone.mp4", "x"); }, false},
                      RevealCase{"dangling_link",
                                 [](const TempDir& d) {
                                   auto l = (d.path() / "dangling").string();
                                   // Creating a link does not need its target to exist. The reveal
                                   // has to follow the link to notice that there is nothing behind
                                   // it.
                                   EXPECT_EQ(symlink("/nonexistent/x", l.c_str()), 0);
                                   return l;
                                 },
                                 false}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- names of paths ------------------------------------------------------------------------

TEST(SourceNames, FinalComponentAndLossyText) {
  struct Case {
    std::string path;
    std::optional<std::string> name;
  };
  // A trailing slash or "/." is dropped and the component before it is the name, while a path
  // ending in ".." has no name, because it does not say what the folder is called.
  for (const auto& c : std::vector<Case>{
           {"/home/u/clip.mp4", "clip.mp4"},
           {"/home/u/folder/", "folder"},
           {"/home/u/folder/.", "folder"},
           {"clip.mp4", "clip.mp4"},
           {"/", std::nullopt},
           {"/home/..", std::nullopt},
           {"..", std::nullopt},
           {".", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(files::file_name_of(c.path), c.name) << c.path;
  }
  struct Lossy {
    std::string in, out;
  };
  // A sequence that is valid so far but cut off becomes one U+FFFD: e2 98 gives one. In e0 80 80
  // the second byte can never follow e0, so each of the three bytes is replaced by itself. The
  // literals are split before "b" because b is a hex digit and would be read as part of the \xff
  // escape.
  for (const auto& c : std::vector<Lossy>{
           {"plain é ☃ 🎬", "plain é ☃ 🎬"},
           {"a\xff"
            "b",
            "a\xef\xbf\xbd"
            "b"},
           {"\xe2\x98", "\xef\xbf\xbd"},                              // a cut-off sequence is one character
           {"\xe0\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // overlong: each byte
           {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
           {"\xf0\x9f\x8e", "\xef\xbf\xbd"},
       }) {
    EXPECT_EQ(utf8_lossy(c.in), c.out);
  }
}
