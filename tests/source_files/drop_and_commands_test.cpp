/*
 * Covers the two ways paths enter the SourceFiles store, a drop on the window and the pick
 * command, and then the commands that use the resulting tokens. The fixture's store is shared:
 * FakeApp holds it as managed state, where on_file_drop finds it, and the test holds it to look
 * tokens up. Tokens are numbered in order, so whole payloads can be compared. A switch makes the
 * token source throw, which puts the store into its unavailable state.
 */
#include <gtest/gtest.h>

#include "fake_app.h"
#include "source_files/file_drop.h"
#include "source_files/messages.h"
#include "source_files/source_commands.h"
#include "source_files/source_files.h"
#include "test_support.h"

using namespace vantrel;
using vantrel::source_files::on_file_drop;
using vantrel::testing::FakeApp;
using vantrel::testing::FakeWebView;
using vantrel::testing::RecordingFileManager;
using vantrel::testing::TempDir;
namespace msg = vantrel::source_messages;

namespace {

// The token function captures this, so a Fixture has to stay where it was built. Tests create it
// as a local and pass its members by reference.
struct Fixture {
  // Number of tokens drawn so far; the first is tok-1.
  int drawn = 0;
  bool break_store = false;
  std::shared_ptr<SourceFiles> files = std::make_shared<SourceFiles>(
      files::system_file_ops(), std::make_shared<RecordingFileManager>(), [this]() -> std::string {
        if (break_store) throw std::runtime_error("no randomness");
        return "tok-" + std::to_string(++drawn);
      });
  FakeApp app;
  FakeWebView webview;
  // on_file_drop receives just the app and the webview, so the store must be in the app's state
  // before the first event.
  Fixture() { app.add(files); }
};

DragEvent drag(DragEvent::Phase phase, std::vector<std::string> paths = {}) {
  DragEvent e;
  e.phase = phase;
  e.paths = std::move(paths);
  // The position is fixed, as no test here looks at it.
  e.x = 10;
  e.y = 20;
  return e;
}

}  // namespace

TEST(FileDrop, OnlyTheDropRegistersAndSends) {
  Fixture f;
  on_file_drop(f.app, f.webview, drag(DragEvent::Phase::Enter, {"/m/a.mp4"}));
  on_file_drop(f.app, f.webview, drag(DragEvent::Phase::Over));
  on_file_drop(f.app, f.webview, drag(DragEvent::Phase::Leave));
  EXPECT_TRUE(f.app.emitted.empty());
  // No token was drawn, which shows that the earlier phases registered nothing, besides sending
  // nothing.
  EXPECT_EQ(f.drawn, 0);

  // The root has no file name and is skipped without using up a token, so a.mp4 gets tok-1 and
  // folder gets tok-2. Nothing creates these paths on disk; the names come from the path text.
  on_file_drop(f.app, f.webview, drag(DragEvent::Phase::Drop, {"/m/a.mp4", "/", "/m/folder"}));
  on_file_drop(f.app, f.webview, drag(DragEvent::Phase::Drop, {"/m/a.mp4"}));
  ASSERT_EQ(f.app.emitted.size(), 2u);
  EXPECT_EQ(f.app.emitted[0].target, "main");
  EXPECT_EQ(f.app.emitted[0].event, "vantrel-source-drop");
  EXPECT_EQ(f.app.emitted[0].payload,
            Json::parse(R"([{"token":"tok-1","name":"a.mp4"},{"token":"tok-2","name":"folder"}])"));
  // Dropping the same path again draws a new token, and the checks below show that tok-1 still
  // works beside tok-3.
  EXPECT_EQ(f.app.emitted[1].payload, Json::parse(R"([{"token":"tok-3","name":"a.mp4"}])"));
  EXPECT_EQ(f.files->path("tok-1").value(), "/m/a.mp4");
  EXPECT_EQ(f.files->path("tok-3").value(), "/m/a.mp4");
}

TEST(FileDrop, PathsWithoutNamesStillSendAnEmptyList) {
  Fixture f;
  // Neither path ends in a file name. The event is sent all the same, with an empty array as its
  // payload.
  on_file_drop(f.app, f.webview, drag(DragEvent::Phase::Drop, {"/", "/m/.."}));
  ASSERT_EQ(f.app.emitted.size(), 1u);
  EXPECT_EQ(f.app.emitted[0].payload, Json::array());
}

TEST(FileDrop, FailuresAreSwallowed) {
  Fixture f;
  f.app.emit_fails = true;
  on_file_drop(f.app, f.webview, drag(DragEvent::Phase::Drop, {"/m/a.mp4"}));  // no throw, no crash
  f.break_store = true;
  // FakeApp records an emission even when it reports failure, so the first drop's entry must go
  // before the check below. For the same reason an empty list then proves that the second drop did
  // not even try to send.
  f.app.emitted.clear();
  on_file_drop(f.app, f.webview, drag(DragEvent::Phase::Drop, {"/m/b.mp4"}));
  EXPECT_TRUE(f.app.emitted.empty());
}

TEST(SourceCommands, PickRegistersTheDialogsFilesOrAnswersAnEmptyList) {
  Fixture f;
  // The script has no files yet, which stands for a cancelled dialog. That is a success with an
  // empty list, not an error.
  Answer cancelled = commands::pick_source_files(f.app, *f.files);
  EXPECT_EQ(cancelled.kind, Answer::Kind::Json);
  EXPECT_EQ(cancelled.value, Json::array());
  EXPECT_EQ(f.app.dialogs_.titles, std::vector<std::string>{"Add files to Vantrel"});

  f.app.dialogs_.files = {"/m/b.wav", "/m/a.mp4"};
  Answer picked = commands::pick_source_files(f.app, *f.files);
  // The dialog's order is kept, not sorted: b.wav comes first and gets tok-1.
  EXPECT_EQ(picked.value, Json::parse(R"([{"token":"tok-1","name":"b.wav"},{"token":"tok-2","name":"a.mp4"}])"));

  f.break_store = true;
  // The exception from the token source does not leave the command; it becomes an error answer.
  Answer broken = commands::pick_source_files(f.app, *f.files);
  EXPECT_EQ(broken.kind, Answer::Kind::Error);
  EXPECT_EQ(broken.error, msg::kUnavailable);
}

TEST(SourceCommands, ReadRevealReleaseAnswerTheirKinds) {
  Fixture f;
  TempDir dir;
  auto token = f.files->register_paths({dir.file("a.bin", "hey")}).value()[0].token;
  Answer read = commands::read_source_file(*f.files, token);
  ASSERT_EQ(read.kind, Answer::Kind::Bytes);
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "hey");

  Answer release = commands::release_source_file(*f.files, token);
  EXPECT_EQ(release.kind, Answer::Kind::Json);
  // Release has nothing to report, so success is a JSON null.
  EXPECT_TRUE(release.value.is_null());

  Answer revealed;
  // The token is released by now. The loop below looks at `revealed` straight away, so the
  // callback must have run before this call returns.
  commands::reveal_source_file(*f.files, token, [&revealed](Answer a) { revealed = std::move(a); });
  for (const Answer& a : {commands::read_source_file(*f.files, token), revealed}) {
    EXPECT_EQ(a.kind, Answer::Kind::Error);
    EXPECT_EQ(a.error, msg::kUnknownToken);
  }
}

TEST(SourceCommands, AReadThatCannotCompleteSaysSo) {
  // A read whose job itself fails (here the file operations throw, as when no buffer can be had).
  class ThrowingOps final : public files::FileOps {
   public:
    // Everything but read() is passed on to the real operations, so the file opens normally and
    // the failure comes only when its bytes are fetched.
    std::shared_ptr<files::FileOps> real = files::system_file_ops();
    int open(const std::string& p, int f) override { return real->open(p, f); }
    int openat(int d, const std::string& n, int f, mode_t m) override { return real->openat(d, n, f, m); }
    int fstat(int fd, struct stat& s) override { return real->fstat(fd, s); }
    int stat(const std::string& p, struct stat& s) override { return real->stat(p, s); }
    ssize_t read(int, void*, std::size_t) override { throw std::bad_alloc(); }
    ssize_t write(int fd, const void* b, std::size_t n) override { return real->write(fd, b, n); }
    int fsync(int fd) override { return real->fsync(fd); }
    int close(int fd) override { return real->close(fd); }
    int unlinkat(int d, const std::string& n) override { return real->unlinkat(d, n); }
  };
  TempDir dir;
  SourceFiles files(std::make_shared<ThrowingOps>(), std::make_shared<RecordingFileManager>(), files::new_token);
  auto token = files.register_paths({dir.file("a.bin", "hey")}).value()[0].token;
  // The bad_alloc must come back as the kReadIncomplete sentence instead of escaping to the
  // caller.
  Answer read = commands::read_source_file(files, token);
  EXPECT_EQ(read.kind, Answer::Kind::Error);
  EXPECT_EQ(read.error, msg::kReadIncomplete);
  // The store itself is not affected: the file was read outside its lock.
  EXPECT_TRUE(files.path(token).ok());
}
