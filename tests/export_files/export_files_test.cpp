/*
 * Tests exporting into a chosen folder, from the name rules up to the commands, on real temporary
 * directories. Choosing a folder opens it and yields a token; each write presents that token and
 * passes the checks for token, name, conflict policy and size before a file is created. A write
 * ends in a saved name, an empty value when skipped, or an error text. Failures are provoked by
 * wrapping the system calls or by a kernel limit in a child process, and the folder is then
 * checked for leftovers.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "export_files/export_commands.h"
#include "export_files/export_directories.h"
#include "export_files/file_name_rules.h"
#include "export_files/messages.h"
#include "fake_app.h"
#include "files/os_error.h"
#include "test_support.h"

using namespace vantrel;
using vantrel::testing::TempDir;
namespace msg = vantrel::export_messages;

namespace {

std::string repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// Only a view: the string has to outlive the call that uses the span.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// 150 MiB and one byte of zero pages that are never touched unless something reads them.
std::span<const std::uint8_t> oversized(std::size_t size = msg::kMaxExportBytes + 1) {
  // Mapped once per process and never unmapped, so every span handed out stays valid. The private
  // anonymous pages take up address space, not 150 MiB of memory.
  static void* pages = mmap(nullptr, msg::kMaxExportBytes + 1, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // A smaller size gives a prefix of the same mapping. The size must not exceed kMaxExportBytes +
  // 1, the length that was mapped.
  return {static_cast<const std::uint8_t*>(pages), size};
}

// The system calls, with chosen faults.
class FaultyOps final : public files::FileOps {
 public:
  // Calls without a chosen fault go through to the real system, so the files on disk are what a
  // test can inspect afterwards.
  std::shared_ptr<files::FileOps> real = files::system_file_ops();
  int fail_fsync_number = 0;  // 1: the file's flush fails, 2: the folder's flush fails
  bool throw_on_write = false;
  int fsyncs = 0;

  int open(const std::string& p, int f) override { return real->open(p, f); }
  int openat(int d, const std::string& n, int f, mode_t m) override { return real->openat(d, n, f, m); }
  int fstat(int fd, struct stat& s) override { return real->fstat(fd, s); }
  int stat(const std::string& p, struct stat& s) override { return real->stat(p, s); }
  ssize_t read(int fd, void* b, std::size_t n) override { return real->read(fd, b, n); }
  ssize_t write(int fd, const void* b, std::size_t n) override {
    // Throws before any byte is written, unlike a failed call, which would return a negative
    // number.
    if (throw_on_write) throw std::runtime_error("writer failed");
    return real->write(fd, b, n);
  }
  int fsync(int fd) override {
    // Counts before comparing, so the first call is number 1 and the default of 0 matches no call.
    // Failures are reported as a negative errno, and just the chosen call fails; later ones reach
    // the real fsync.
    if (++fsyncs == fail_fsync_number) return -EIO;
    return real->fsync(fd);
  }
  int close(int fd) override { return real->close(fd); }
  int unlinkat(int d, const std::string& n) override { return real->unlinkat(d, n); }
};

// A temporary directory, a store that has it open and the token for it. Members are destroyed in
// reverse order, so the store goes before the directory it refers to.
struct Folder {
  TempDir dir;
  ExportDirectories store;
  std::string token;
  explicit Folder(std::shared_ptr<files::FileOps> ops = files::system_file_ops())
      : store(std::move(ops), files::new_token) {
    auto chosen = store.choose(dir.path().string());
    EXPECT_TRUE(chosen.ok()) << chosen.error();
    token = chosen.value().token;
  }
  // An error means a refused or failed write, an empty optional means skipped because the name was
  // taken, and a string is the name actually used, which can differ from the one asked for.
  Result<std::optional<std::string>> write(const std::string& name, const std::string& content = "data",
                                           const std::string& conflict = "keep-both") {
    return store.write(token, name, bytes_of(content), conflict);
  }
};

}  // namespace

// ---- names ---------------------------------------------------------------------------------

TEST(ExportNames, RulesForNamesInsideTheFolder) {
  // The name is a std::string rather than a char pointer so that the case with an embedded zero
  // byte keeps its full length.
  struct Case {
    std::string name;
    bool valid;
  };
  // The limit counts bytes, not characters: 236 + 4 = 240 passes, while 81 characters of three
  // bytes make 243 and fail. Reserved device names are compared without regard to case and up to
  // the first dot, so PRN.tar.gz is refused but com10.mp4 is not. Literals such as "a\x7f" "b.mp4"
  // are split because the hex escape would otherwise swallow the b.
  const std::vector<Case> cases = {
      {repeat("a", 236) + ".mp4", true},   // 240 bytes
      {repeat("a", 237) + ".mp4", false},  // 241 bytes
      {repeat("\xe3\x81\x82", 80), true},  // 80 three-byte characters: 240 bytes
      {repeat("\xe3\x81\x82", 81), false},
      {"", false},
      {".clip.mp4", false},
      {"clip.", false},
      {"clip ", false},
      {"clip .mp4", true},
      {"clip..mp4", true},
      {"con.mp4", false},
      {"Com1.mp4", false},
      {"lpt0.gif", false},
      {"nul", false},
      {"PRN.tar.gz", false},
      {"aux", false},
      {"COM9", false},
      {"console.mp4", true},
      {"com10.mp4", true},
      {"con-1.mp4", true},
      {"lpt.mp4", true},
      {"a\xc2\x85"
       "b.mp4",
       false},  // U+0085
      {"a\tb.mp4", false},
      {"a\x7f"
       "b.mp4",
       false},
      {std::string("a\0b", 3), false},
      {"caf\xc3\xa9.mp4", true},
      {"clip \xf0\x9f\x8e\xac.mp4", true},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a:b", false},
      {"a/b", false},
      {"a\\b", false},
      {"a|b", false},
      {"a?b", false},
      {"a*b", false},
      {"..", false},
      {"bad\xff.mp4", false},  // not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(exports::valid_export_name(c.name), c.valid) << "\"" << c.name << "\"";
}

TEST(ExportNames, NumberedCopies) {
  EXPECT_EQ(exports::numbered_name("clip.mp4", 2), "clip (2).mp4");
  // The number goes before the last dot, so just the final extension stays at the end. Without a
  // dot it is appended.
  EXPECT_EQ(exports::numbered_name("archive.tar.gz", 3), "archive.tar (3).gz");
  EXPECT_EQ(exports::numbered_name("README", 9999), "README (9999)");
}

// ---- the order of the checks ---------------------------------------------------------------

TEST(ExportWrite, TheFirstBrokenRuleIsTheAnswer) {
  struct Case {
    const char* what;
    bool known_token;
    std::string name;
    std::size_t size;
    std::string conflict;
    std::string error;
  };
  const std::size_t big = msg::kMaxExportBytes + 1;
  // Each of the first three rows breaks the rule it names and all the later ones, which pins the
  // order token, name, policy, size. Reordering the checks changes the answer of at least one row.
  const std::vector<Case> cases = {
      {"no folder yet beats everything", false, ".bad", big, "Skip", msg::kNoFolder},
      {"bad name beats bad policy", true, "con.mp4", big, "Skip", msg::kInvalidName},
      {"bad policy beats size", true, "clip.mp4", big, "overwrite", msg::kInvalidPolicy},
      {"policy is case-sensitive", true, "clip.mp4", 4, "Skip", msg::kInvalidPolicy},
      {"policy admits no spaces", true, "clip.mp4", 4, "skip ", msg::kInvalidPolicy},
      {"one byte over the size", true, "clip.mp4", big, "keep-both", msg::kTooLarge},
  };
  for (const auto& c : cases) {
    // A new folder for every case, so the check for an empty folder below cannot be upset by an
    // earlier case.
    Folder f;
    auto r = f.store.write(c.known_token ? f.token : "00000000-0000-4000-8000-000000000000", c.name, oversized(c.size),
                           c.conflict);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
    EXPECT_TRUE(f.dir.entries().empty()) << c.what;  // refused before anything is created
  }
}

TEST(ExportWrite, ExactlyTheLimitIsWritten) {
  // tmpfs, so that flushing 150 MiB costs nothing here.
  ExportDirectories store;
  // mkdtemp replaces the six X characters in place, so this must be a writable array and is read
  // as the directory name only after the call.
  char pattern[] = "/dev/shm/vantrel-export-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  auto token = store.choose(dir).value().token;
  // The limit itself is allowed; together with the refusal of one byte more in the table above,
  // this fixes the comparison on both sides.
  auto r = store.write(token, "full.bin", oversized(msg::kMaxExportBytes), "skip");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(std::filesystem::file_size(dir + "/full.bin"), msg::kMaxExportBytes);
  // This directory is not a TempDir, so nothing else removes it, and on tmpfs its 150 MiB would
  // stay in memory.
  std::filesystem::remove_all(dir);
}

// ---- conflicts -----------------------------------------------------------------------------

TEST(ExportWrite, KeepBothNumbersAndSkipLeavesTheFileAlone) {
  Folder f;
  f.dir.file("clip.mp4", "old");
  f.dir.file("clip (2).mp4", "old 2");
  // clip.mp4 and clip (2).mp4 are both taken, so the search moves on to 3. The first copy is
  // numbered 2, the original counting as 1.
  auto kept = f.write("clip.mp4", "new");
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_EQ(kept.value(), std::optional<std::string>("clip (3).mp4"));
  EXPECT_EQ(f.dir.slurp("clip (3).mp4"), "new");

  auto skipped = f.write("clip.mp4", "newer", "skip");
  ASSERT_TRUE(skipped.ok());
  // Skipping is a success with no name, not an error, so callers have to test both ok() and the
  // optional.
  EXPECT_EQ(skipped.value(), std::nullopt);
  EXPECT_EQ(f.dir.slurp("clip.mp4"), "old");
  // The numbered copies come first because a space sorts before a dot.
  EXPECT_EQ(f.dir.entries(), (std::vector<std::string>{"clip (2).mp4", "clip (3).mp4", "clip.mp4"}));

  // With a free name, skip writes like any other policy, and empty content still creates a file.
  auto fresh = f.write("empty.gif", "", "skip");
  EXPECT_EQ(fresh.value(), std::optional<std::string>("empty.gif"));
  EXPECT_EQ(std::filesystem::file_size(f.dir.path() / "empty.gif"), 0u);
}

TEST(ExportWrite, KeepBothGivesUpAfterCopy9999) {
  Folder f;
  f.dir.file("clip.mp4");
  // Together with clip.mp4 this makes 1 + 9998 = 9999 files, every name the search may try. The
  // count at the end shows that giving up added nothing.
  for (int n = 2; n <= 9999; ++n) f.dir.file(exports::numbered_name("clip.mp4", n));
  auto r = f.write("clip.mp4");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), msg::kTooManyNames);
  EXPECT_EQ(f.dir.entries().size(), 9999u);
}

TEST(ExportWrite, AnExistingLinkIsNeverFollowed) {
  Folder f;
  TempDir outside;
  std::string target = outside.file("target.mp4", "precious");
  ASSERT_EQ(symlink(target.c_str(), (f.dir.path() / "clip.mp4").c_str()), 0);
  // The link itself counts as a taken name, so skip stops there and keep-both moves on to the next
  // number. Opening through the link would have overwritten the target outside the folder.
  EXPECT_EQ(f.write("clip.mp4", "x", "skip").value(), std::nullopt);
  EXPECT_EQ(f.write("clip.mp4", "x").value(), std::optional<std::string>("clip (2).mp4"));
  EXPECT_EQ(outside.slurp("target.mp4"), "precious");
}

// ---- the folder handle ---------------------------------------------------------------------

TEST(ExportFolder, WritesFollowTheOpenedFolderNotItsPath) {
  Folder f;
  auto moved = f.dir.path().string() + "-moved";
  // A rename keeps the directory itself, so the handle opened by choose still refers to it.
  // Writing by path would put the file in the new directory created below.
  std::filesystem::rename(f.dir.path(), moved);
  std::filesystem::create_directory(f.dir.path());  // a new folder under the old name
  EXPECT_EQ(f.write("clip.mp4").value(), std::optional<std::string>("clip.mp4"));
  EXPECT_TRUE(std::filesystem::exists(moved + "/clip.mp4"));
  EXPECT_TRUE(f.dir.entries().empty());
  // The moved directory no longer has the path that TempDir knows, so it is removed by hand.
  std::filesystem::remove_all(moved);
}

TEST(ExportFolder, ANewChoiceRetiresOlderTokensAndAFailedOneChangesNothing) {
  Folder f;
  TempDir second;
  // Both failures must leave the current folder and its token in place; the store may switch only
  // once the new folder has been opened.
  EXPECT_EQ(f.store.choose((second.path() / "missing").string()).error(), "No such file or directory (os error 2)");
  EXPECT_EQ(f.store.choose(second.file("plain.txt")).error(), "Not a directory (os error 20)");
  EXPECT_TRUE(f.write("a.mp4").ok());  // the first token still works

  auto chosen = f.store.choose(second.path().string());
  ASSERT_TRUE(chosen.ok());
  // A retired token gets the same answer as an unknown one.
  EXPECT_EQ(f.write("b.mp4").error(), msg::kNoFolder);
  EXPECT_TRUE(f.store.write(chosen.value().token, "b.mp4", bytes_of("x"), "skip").ok());
  EXPECT_TRUE(std::filesystem::exists(second.path() / "b.mp4"));
}

TEST(ExportFolder, SelectionLabelIsThePathAsText) {
  TempDir parent;
  // The byte ff is allowed in a Linux file name but is not valid UTF-8, so it cannot go into JSON
  // as it is. The label shows U+FFFD, the bytes ef bf bd, in its place.
  auto odd = parent.path() / "exports\xff";
  std::filesystem::create_directory(odd);
  ExportDirectories store;
  auto chosen = store.choose(odd.string());
  ASSERT_TRUE(chosen.ok());
  Json json = to_json(chosen.value());
  EXPECT_EQ(json.size(), 2u);
  EXPECT_EQ(json["label"], parent.path().string() + "/exports\xef\xbf\xbd");
  // 32 hex digits and 4 hyphens.
  EXPECT_EQ(json["token"].get<std::string>().size(), 36u);
}

// ---- failed writes -------------------------------------------------------------------------

TEST(ExportWrite, AFailedFlushLeavesNoFile) {
  for (int which : {1, 2}) {  // the file's flush, then the folder's
    // The test keeps its own pointer to the wrapper, so faults can be set while the store is using
    // it.
    auto ops = std::make_shared<FaultyOps>();
    ops->fail_fsync_number = which;
    Folder f(ops);
    auto r = f.write("clip.mp4");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Input/output error (os error 5)");
    // When the folder's flush fails, the file has already been written and flushed, so it has to
    // be removed again for the error to be true.
    EXPECT_TRUE(f.dir.entries().empty()) << which;
  }
}

// Runs in a child process: the file-size limit stands in for a full disk, the kernel stops the
// write part-way.
void write_past_the_file_size_limit(Folder& f) {
  // By default this signal ends the process. Ignored, it lets the write past the limit fail with
  // EFBIG, error 27.
  signal(SIGXFSZ, SIG_IGN);
  // The limit is 1 MiB and the content 3 MiB, so part of the file reaches the disk before the
  // failure and there is something to clean up.
  rlimit limit{1 << 20, 1 << 20};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string content(3 << 20, 'x');
  auto r = f.write("big.bin", content);
  bool ok = !r.ok() && r.error() == "File too large (os error 27)" && f.dir.entries().empty();
  if (!ok) fprintf(stderr, "answer: %s\n", r.ok() ? "saved" : r.error().c_str());
  // Ends the child without running exit handlers; the parent judges by the status alone, which is
  // why the reason goes to stderr.
  _exit(ok ? 0 : 1);
}

TEST(ExportWrite, AWriteOverTheFileSizeLimitLeavesNoFile) {
  Folder f;
  // An unprivileged process cannot raise a hard limit again, so lowering it in the test process
  // would affect the tests that follow. The empty pattern accepts any output.
  EXPECT_EXIT(write_past_the_file_size_limit(f), ::testing::ExitedWithCode(0), "");
}

// A file whose bytes the page writes: created with the same rules, then finished or removed.
TEST(ExportWrite, AFileWrittenElsewhereIsKeptOnlyWhenItsWriteAndTheFolderFlushSucceed) {
  struct Case {
    const char* what;
    int write_error;
    int fail_fsync_number;
    std::string answer;  // the saved name, or the error text
  };
  for (const Case& c : {Case{"written and flushed", 0, 0, "clip.mp4"},
                        Case{"the page's write ran out of room", ENOSPC, 0, "No space left on device (os error 28)"},
                        Case{"the folder's flush fails", 0, 1, "Input/output error (os error 5)"}}) {
    auto ops = std::make_shared<FaultyOps>();
    // Here number 1 is the folder's flush, not the file's as in AFailedFlushLeavesNoFile: finish
    // makes no counted flush for the file before it.
    ops->fail_fsync_number = c.fail_fsync_number;
    Folder f(ops);
    auto created = f.store.create(f.token, "clip.mp4", 4, "keep-both");
    ASSERT_TRUE(created.ok()) << created.error();
    ASSERT_TRUE(created.value().has_value());
    auto& pending = *created.value();
    // Writes straight to the open descriptor, as the outside writer would; create was told only
    // the size. In the failing case nothing is written and the error is passed to finish.
    if (c.write_error == 0) ASSERT_EQ(ops->write(pending.file.get(), "data", 4), ssize_t{4});
    // finish takes over the pending file and a positive errno, with 0 for success. A write error
    // or a failed folder flush removes the file.
    auto saved = f.store.finish(std::move(pending), c.write_error);
    EXPECT_EQ(saved.ok() ? saved.value() : saved.error(), c.answer) << c.what;
    EXPECT_EQ(f.dir.entries().empty(), !saved.ok()) << c.what;
  }

  // The rules of an ordinary write, checked before anything is created.
  Folder f;
  EXPECT_EQ(f.store.create(f.token, "con.mp4", 1, "keep-both").error(), msg::kInvalidName);
  EXPECT_EQ(f.store.create(f.token, "a.mp4", msg::kMaxExportBytes + 1, "keep-both").error(), msg::kTooLarge);
  ASSERT_TRUE(f.write("a.mp4").ok());
  auto skipped = f.store.create(f.token, "a.mp4", 1, "skip");
  ASSERT_TRUE(skipped.ok());
  EXPECT_FALSE(skipped.value().has_value());
  auto again = f.store.create(f.token, "a.mp4", 1, "keep-both");
  ASSERT_TRUE(again.ok());
  // The final name is settled when the file is created, before any content arrives.
  EXPECT_EQ(again.value()->saved, "a (2).mp4");
}

TEST(ExportWrite, ABrokenLockAnswersUnavailableForTheRestOfTheProcess) {
  auto ops = std::make_shared<FaultyOps>();
  Folder f(ops);
  ops->throw_on_write = true;
  EXPECT_EQ(f.write("clip.mp4").error(), msg::kUnavailable);
  // The fault is gone, but the exception left the store's lock broken, so later calls are still
  // refused.
  ops->throw_on_write = false;
  EXPECT_EQ(f.write("other.mp4").error(), msg::kUnavailable);
  // The token, name and policy are all wrong here, yet the answer is unavailable: the lock is
  // checked before the first of the ordinary rules.
  EXPECT_EQ(f.store.write("unknown", ".bad", {}, "x").error(), msg::kUnavailable);
  EXPECT_EQ(f.store.choose(f.dir.path().string()).error(), msg::kUnavailable);
}

// ---- the commands --------------------------------------------------------------------------

TEST(ExportCommands, PickAndWriteAnswerTheirKinds) {
  vantrel::testing::FakeApp app;
  auto folders = std::make_shared<ExportDirectories>();
  TempDir dir;

  // The fake dialog starts without a folder, which acts as a cancelled choice. That is answered
  // with JSON null, not with an error.
  Answer cancelled = commands::pick_export_directory(app, *folders);
  EXPECT_EQ(cancelled.kind, Answer::Kind::Json);
  EXPECT_TRUE(cancelled.value.is_null());
  EXPECT_EQ(app.dialogs_.titles, std::vector<std::string>{"Choose Vantrel export folder"});

  app.dialogs_.folder = dir.path().string();
  Answer picked = commands::pick_export_directory(app, *folders);
  ASSERT_EQ(picked.kind, Answer::Kind::Json);
  EXPECT_EQ(picked.value["label"], dir.path().string());
  std::string token = picked.value["token"];

  // A later cancelled choice keeps the folder.
  app.dialogs_.folder.reset();
  // Cancelling must not reach the store, or the token used in the writes below would be retired.
  EXPECT_TRUE(commands::pick_export_directory(app, *folders).value.is_null());

  Answer saved = commands::write_export_file(*folders, token, "a.mp4", {1, 2, 3}, "keep-both");
  EXPECT_EQ(saved.value, Json("a.mp4"));
  Answer again = commands::write_export_file(*folders, token, "a.mp4", {4}, "keep-both");
  EXPECT_EQ(again.value, Json("a (2).mp4"));
  Answer skipped = commands::write_export_file(*folders, token, "a.mp4", {5}, "skip");
  EXPECT_EQ(skipped.kind, Answer::Kind::Json);
  EXPECT_TRUE(skipped.value.is_null());
  Answer refused = commands::write_export_file(*folders, token, "nul", {}, "skip");
  EXPECT_EQ(refused.kind, Answer::Kind::Error);
  EXPECT_EQ(refused.error, msg::kInvalidName);
  // Neither the numbered copy nor the skipped write touched the first file.
  EXPECT_EQ(dir.slurp("a.mp4"), "\x01\x02\x03");

  app.dialogs_.folder = (dir.path() / "missing").string();
  Answer failed = commands::pick_export_directory(app, *folders);
  // Unlike a cancelled choice, a folder that cannot be opened is an error carrying the system's
  // text.
  EXPECT_EQ(failed.error, "No such file or directory (os error 2)");
}
