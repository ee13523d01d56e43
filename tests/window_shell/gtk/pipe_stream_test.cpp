// The stream WebKit reads a streamed asset answer from, read the way WebKitGTK 2.50 reads a
// custom-scheme body: asynchronous reads of 8 KiB on the main loop, one after another.
#include "window_shell/gtk/pipe_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>

#include "numbered_pieces.h"
#include "window_shell/task_pool.h"

using vantrel::BodyPipe;
using vantrel::testing::numbered_bytes;
using vantrel::testing::NumberedPieces;
using vantrel::testing::SourceLife;

namespace {

// Larger than any size used here: as fail_at it makes std::min(total, fail_at) come out as total,
// and as cancel_after it is a byte count the reader cannot reach.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// State of one chain of reads, passed to the callbacks as a bare pointer, so it has to stay in
// place until the loop has quit. One buffer is enough because a new read starts only after the
// previous one was copied out.
struct Reading {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  GCancellable* cancellable = g_cancellable_new();
  std::array<std::uint8_t, 8192> buffer{};
  std::vector<std::uint8_t> bytes;
  std::optional<std::pair<GQuark, int>> error;
  std::size_t cancel_after = kNever;
  ~Reading() {
    g_object_unref(cancellable);
    g_main_loop_unref(loop);
  }
};

void read_next(GInputStream* stream, Reading* r);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* r = static_cast<Reading*>(data);
  GError* error = nullptr;
  const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  // Zero is the end of the body and a negative count an error. Only the latter sets error, so an
  // empty r->error after the loop means the body simply ended.
  if (n <= 0) {
    if (error) r->error = std::make_pair(error->domain, error->code);
    g_clear_error(&error);
    g_main_loop_quit(r->loop);
    return;
  }
  r->bytes.insert(r->bytes.end(), r->buffer.begin(), r->buffer.begin() + n);
  // Cancelled between two reads, so the next read starts with a cancelled cancellable; its
  // completion, not this line, records the error and quits the loop.
  if (r->bytes.size() >= r->cancel_after) g_cancellable_cancel(r->cancellable);
  read_next(G_INPUT_STREAM(source), r);
}

void read_next(GInputStream* stream, Reading* r) {
  g_input_stream_read_async(stream, r->buffer.data(), r->buffer.size(), G_PRIORITY_DEFAULT, r->cancellable, on_read, r);
}

// A stream over `total` numbered bytes produced on a pool, failing at `fail_at`.
GInputStream* streamed(vantrel::ThreadPool& pool, SourceLife& life, std::size_t total, std::size_t fail_at) {
  // Up to 65536 bytes go in directly and the source continues from there: for 3145733 bytes it
  // covers positions 65536 to 3145732.
  const std::size_t first = std::min<std::size_t>(65536, total);
  auto pipe = BodyPipe::create(numbered_bytes(0, first), std::make_shared<NumberedPieces>(first, total, life, fail_at),
                               [&pool](std::function<void()> job) { pool.post(std::move(job)); });
  pool.post([pipe] { pipe->produce(); });
  return vantrel::gtk::pipe_input_stream_new(pipe);
}

TEST(PipeStream, MainLoopReadsTheWholeBodyOrItsBytesUpToAFailure) {
  struct Case {
    const char* name;
    std::size_t total, fail_at;
  };
  const Case cases[] = {
      {"a large body", 3 * 1024 * 1024 + 5, kNever},
      {"a body that fails after two megabytes", 3 * 1024 * 1024, 2 * 1024 * 1024 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the pool and so destroyed after it, which keeps it valid for jobs the pool
    // still runs.
    SourceLife life;
    vantrel::ThreadPool pool(2);
    GInputStream* stream = streamed(pool, life, c.total, c.fail_at);
    Reading r;
    read_next(stream, &r);
    g_main_loop_run(r.loop);
    g_object_unref(stream);
    // For the failing body this is min(3145728, 2097153) = 2097153.
    const std::size_t expected = std::min(c.total, c.fail_at);
    EXPECT_EQ(r.bytes.size(), expected);
    EXPECT_TRUE(r.bytes == numbered_bytes(0, expected));
    if (c.fail_at == kNever) {
      EXPECT_FALSE(r.error);
    } else {
      ASSERT_TRUE(r.error);
      EXPECT_EQ(r.error->first, G_IO_ERROR);
      EXPECT_EQ(r.error->second, G_IO_ERROR_FAILED);
    }
  }
}

TEST(PipeStream, ALoadCancelledMidwayStopsTheProducerAndFreesIt) {
  SourceLife life;
  {
    vantrel::ThreadPool pool(2);
    GInputStream* stream = streamed(pool, life, 64 * 1024 * 1024, kNever);
    Reading r;
    // 204800 bytes: with reads of at most 8192, the cancel comes after 25 reads at the earliest.
    r.cancel_after = 200 * 1024;
    read_next(stream, &r);
    g_main_loop_run(r.loop);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->second, G_IO_ERROR_CANCELLED);
    g_object_unref(stream);  // what WebKit does once the load ended
  }                          // the pool finishes what was queued
  EXPECT_FALSE(life.alive);
  // Far fewer pieces than the 1024 of the whole body: the producer stopped with the reader.
  EXPECT_LT(life.calls, 64);
}

TEST(PipeStream, BlockingReadsWaitForTheProducer) {
  SourceLife life;
  vantrel::ThreadPool pool(2);
  const std::size_t total = 1024 * 1024 + 3;
  GInputStream* stream = streamed(pool, life, total, kNever);
  // Ten bytes more than the body, so read_all has to meet the end of the stream instead of
  // stopping at a full buffer; read then holds the real length.
  std::vector<std::uint8_t> got(total + 10);
  gsize read = 0;
  EXPECT_TRUE(g_input_stream_read_all(stream, got.data(), got.size(), &read, nullptr, nullptr));
  got.resize(read);
  EXPECT_TRUE(got == numbered_bytes(0, total));
  g_object_unref(stream);
}

}  // namespace
