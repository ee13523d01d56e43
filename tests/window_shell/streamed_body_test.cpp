/*
 * Checks the flow of bytes through BodyPipe between a producer that fills it piece by piece and a
 * reader that empties it. Most tests hand the pipe a spawn function that only queues its jobs, so
 * both sides take turns on one thread in a fixed order and queue sizes can be compared exactly.
 * The last test uses a real pool and a separate reader thread instead. Bodies are compared with
 * numbered bytes, and a SourceLife shared with the source tells how often it was called and
 * whether it still exists.
 */
#include "window_shell/streamed_body.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "numbered_pieces.h"
#include "window_shell/task_pool.h"

using vantrel::BodyPipe;
using vantrel::testing::numbered_bytes;
using vantrel::testing::NumberedPieces;
using vantrel::testing::SourceLife;

namespace {

// Spawned jobs wait until the test runs them, so every step of the producer is the test's.
struct Jobs {
  std::deque<std::function<void()>> queue;
  // The returned function keeps a pointer to this object, so Jobs must outlive the use of it and
  // must not be moved.
  vantrel::Spawn spawn() {
    return [this](std::function<void()> job) { queue.push_back(std::move(job)); };
  }
  bool run_one() {
    if (queue.empty()) return false;
    // Taken off the queue before it runs, so a restart it spawns lands in a queue that no longer
    // holds the job itself.
    auto job = std::move(queue.front());
    queue.pop_front();
    job();
    return true;
  }
};

struct Drained {
  std::vector<std::uint8_t> bytes;
  BodyPipe::Status last;
  std::size_t most_queued = 0;
};

// Reads until End or Failed, running the producer only when the reader finds nothing ready.
Drained drain(BodyPipe& pipe, Jobs& jobs, std::size_t read_size) {
  Drained out{{}, BodyPipe::Status::Pending};
  std::vector<std::uint8_t> buffer(read_size);
  for (;;) {
    // Sampled before the read takes bytes out, so what a job added in the previous turn is counted
    // in full.
    out.most_queued = std::max(out.most_queued, pipe.queued());
    const auto r = pipe.read(buffer);
    out.last = r.status;
    if (r.status == BodyPipe::Status::Data) {
      out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(r.bytes));
    } else if (r.status != BodyPipe::Status::Pending || !jobs.run_one()) {
      return out;  // a Pending read with no producer to run would wait forever
    }
  }
}

TEST(BodyPipe, ReaderGetsEveryByteInOrderWithinTheLimit) {
  struct Case {
    const char* name;
    std::size_t first, total, piece, ahead, read_size;
  };
  const Case cases[] = {
      {"nothing after the first piece", 100, 100, 16, 64, 8},
      {"rest shorter than a piece", 10, 15, 16, 64, 8},
      {"many pieces, small reads", 64, 5000, 16, 64, 7},
      {"reads larger than the limit", 64, 5000, 16, 64, 1000},
      {"reads of one byte", 3, 300, 32, 96, 1},
      {"empty first piece", 0, 4000, 100, 400, 333},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SourceLife life;
    Jobs jobs;
    const bool has_rest = c.total > c.first;
    auto rest = has_rest ? std::make_shared<NumberedPieces>(c.first, c.total, life) : nullptr;
    auto pipe = BodyPipe::create(numbered_bytes(0, c.first), rest, jobs.spawn(), {c.piece, c.ahead});
    // The test's own reference has to go, or it would keep the source alive and the life.alive
    // check below would fail.
    rest.reset();
    pipe->produce();  // also when nothing is left to produce
    const auto out = drain(*pipe, jobs, c.read_size);
    EXPECT_EQ(out.last, BodyPipe::Status::End);
    EXPECT_TRUE(out.bytes == numbered_bytes(0, c.total));
    // The limit may be passed by one piece, and a large first piece counts as it is: 64 first, 64
    // ahead and pieces of 16 allow max(64, 80) = 80.
    EXPECT_LE(out.most_queued, std::max(c.first, c.ahead + c.piece));
    if (has_rest) EXPECT_FALSE(life.alive) << "the source outlived its last piece";
    EXPECT_TRUE(jobs.queue.empty());
  }
}

TEST(BodyPipe, AFailureComesAfterTheBytesProducedBeforeIt) {
  SourceLife life;
  Jobs jobs;
  // The failure position counts from the start of the body: 10 bytes given directly, then 545 from
  // the source. Since 555 exceeds the 256 allowed ahead, the reader must make room before the
  // failure is reached.
  auto pipe = BodyPipe::create(numbered_bytes(0, 10), std::make_shared<NumberedPieces>(10, 1000, life, 555),
                               jobs.spawn(), {64, 256});
  pipe->produce();
  const auto out = drain(*pipe, jobs, 50);
  EXPECT_EQ(out.last, BodyPipe::Status::Failed);
  EXPECT_TRUE(out.bytes == numbered_bytes(0, 555));
  std::uint8_t byte;
  // The failure stays: a further read reports it again rather than End or Pending.
  EXPECT_EQ(pipe->read({&byte, 1}).status, BodyPipe::Status::Failed);
  EXPECT_FALSE(life.alive);
}

TEST(BodyPipe, ProducerWaitsForTheReaderToTakeAQuarter) {
  SourceLife life;
  Jobs jobs;
  auto pipe = BodyPipe::create({}, std::make_shared<NumberedPieces>(0, 100000, life), jobs.spawn(), {100, 1000});
  pipe->produce();
  EXPECT_EQ(pipe->queued(), 1000u);
  EXPECT_EQ(life.calls, 10);
  std::vector<std::uint8_t> buffer(250);
  // A quarter of 1000 is 250: 249 bytes start nothing and one more queues the restart. The next
  // 250 leave 500 in the pipe, which the single job refills to 1000.
  pipe->read({buffer.data(), 249});
  EXPECT_TRUE(jobs.queue.empty()) << "restarted before a quarter was read";
  pipe->read({buffer.data(), 1});
  ASSERT_EQ(jobs.queue.size(), 1u);
  pipe->read(buffer);
  EXPECT_EQ(jobs.queue.size(), 1u) << "a second producer while one is on its way";
  jobs.run_one();
  EXPECT_EQ(pipe->queued(), 1000u);
}

TEST(BodyPipe, CancelFreesTheQueueAndStopsTheProducerBeforeItsNextPiece) {
  for (bool producer_waiting : {false, true}) {
    SCOPED_TRACE(producer_waiting ? "restart queued when cancelled" : "producer idle when cancelled");
    SourceLife life;
    Jobs jobs;
    auto pipe = BodyPipe::create({}, std::make_shared<NumberedPieces>(0, 100000, life), jobs.spawn(), {100, 1000});
    pipe->produce();
    // Reading 500 passes the quarter of 1000 and queues a restart; reading 10 does not.
    std::vector<std::uint8_t> buffer(producer_waiting ? 500 : 10);
    pipe->read(buffer);
    EXPECT_EQ(jobs.queue.size(), producer_waiting ? 1u : 0u);
    bool woken = false;
    pipe->on_readable([&] { woken = true; });  // a reader would be woken at once: data is queued
    EXPECT_TRUE(woken);
    const int calls = life.calls;
    pipe->cancel();
    EXPECT_EQ(pipe->queued(), 0u);
    // A restart queued before the cancel still runs here, and must return without asking the
    // source for a piece.
    while (jobs.run_one()) {
    }
    EXPECT_EQ(life.calls, calls);
    // The test still holds the pipe, so the source must have been released without waiting for the
    // pipe's destruction.
    EXPECT_FALSE(life.alive);
    EXPECT_EQ(pipe->read(buffer).status, BodyPipe::Status::End);
  }
}

TEST(BodyPipe, WakesAWaitingReaderOnceWhenBytesArrive) {
  SourceLife life;
  Jobs jobs;
  auto pipe = BodyPipe::create({}, std::make_shared<NumberedPieces>(0, 300, life), jobs.spawn(), {100, 1000});
  int wakes = 0;
  std::uint8_t byte;
  EXPECT_EQ(pipe->read({&byte, 1}).status, BodyPipe::Status::Pending);
  EXPECT_FALSE(pipe->readable());
  pipe->on_readable([&] { ++wakes; });
  EXPECT_EQ(wakes, 0);
  // All 300 bytes fit under the limit of 1000, so this one call queues several pieces of at most
  // 100, yet the callback fires once.
  pipe->produce();
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(pipe->readable());
}

TEST(BodyPipe, ProducerOnThePoolAndReaderOnItsOwnThread) {
  for (std::size_t read_size : {std::size_t{8192}, std::size_t{100001}}) {
    SourceLife life;
    vantrel::ThreadPool pool(3);
    const std::size_t total = 3 * 1024 * 1024 + 17;
    auto pipe = BodyPipe::create(numbered_bytes(0, 65536), std::make_shared<NumberedPieces>(65536, total, life),
                                 [&](std::function<void()> job) { pool.post(std::move(job)); });
    pool.post([pipe] { pipe->produce(); });
    std::vector<std::uint8_t> got, buffer(read_size);
    std::thread reader([&] {
      for (;;) {
        const auto r = pipe->read_waiting(buffer);
        // End and Failed both stop the reader; a failure shows up as missing bytes in the
        // comparison after the join.
        if (r.status != BodyPipe::Status::Data) return;
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(r.bytes));
      }
    });
    reader.join();
    EXPECT_TRUE(got == numbered_bytes(0, total)) << got.size();
  }
}

}  // namespace
