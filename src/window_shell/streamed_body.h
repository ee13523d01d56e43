#pragma once
// A body that is sent while it is still being produced. WebKitGTK 2.50 reads a custom-scheme
// body 8 KiB at a time, one main-loop turn and one message to the web process each, so a
// 3.5 MB file takes as long to hand over as to decompress; producing it piece by piece on the
// task pool lets the two overlap, and keeps only a few pieces in memory instead of the whole file.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace vantrel {

// Produces the bytes of a body in order, one piece per call; used by one thread at a time.
class PieceSource {
 public:
  enum class Step { More, Done, Failed };
  virtual ~PieceSource() = default;
  // Replaces the contents of `piece` (its storage is reused) with the next bytes, at most
  // `limit` of them. Done: these were the last bytes. Failed: the body cannot be completed.
  virtual Step next(std::vector<std::uint8_t>& piece, std::size_t limit) = 0;
};

// Runs a job on the task pool.
using Spawn = std::function<void(std::function<void()>)>;

// The pieces between the producer (a task on the pool that stops when `ahead` bytes wait and is
// started again once the reader has taken a quarter of them) and one reader that never waits.
// A slow reader holds at most `ahead` bytes (plus a piece and a few spare pieces' storage), not
// a pool thread. Restarting early leaves the reader three quarters to read while the restart
// waits for a thread, which on a busy machine can take milliseconds.
class BodyPipe : public std::enable_shared_from_this<BodyPipe> {
 public:
  struct Limits {
    std::size_t piece = 64 * 1024;
    std::size_t ahead = 1024 * 1024;
  };
  enum class Status { Data, Pending, End, Failed };
  struct Read {
    Status status;
    std::size_t bytes = 0;
  };

  // `first` is read before anything `rest` produces. The caller starts the producer: it calls
  // produce() on a pool thread (the one it is on, to save a hand-over).
  static std::shared_ptr<BodyPipe> create(std::vector<std::uint8_t> first, std::shared_ptr<PieceSource> rest,
                                          Spawn spawn, Limits limits);
  static std::shared_ptr<BodyPipe> create(std::vector<std::uint8_t> first, std::shared_ptr<PieceSource> rest,
                                          Spawn spawn) {
    return create(std::move(first), std::move(rest), std::move(spawn), Limits{});
  }
  // Produces pieces on the calling thread until `ahead` bytes wait, the body ends or the pipe
  // is cancelled; the first call must come from the creator, later ones come through `spawn`.
  void produce();

  // Copies the next bytes into `into`; Pending when none are ready yet. End and Failed come
  // only after every byte produced before them was read; a cancelled pipe answers End.
  Read read(std::span<std::uint8_t> into);
  // The same, waiting while the answer would be Pending.
  Read read_waiting(std::span<std::uint8_t> into);
  // Whether a read would answer anything but Pending.
  bool readable() const;
  // Calls `wake` once, from whichever thread makes a read no longer Pending (at once when it
  // already is not); it replaces an earlier one, and an empty function withdraws it. Called
  // with the pipe's lock held: `wake` must not use the pipe.
  void on_readable(std::function<void()> wake);
  // The reader gives up: queued pieces are freed and the producer stops before its next piece.
  void cancel();

  // Bytes produced and not yet read.
  std::size_t queued() const;

 private:
  BodyPipe(std::shared_ptr<PieceSource> rest, Spawn spawn, Limits limits);
  bool readable_locked() const;
  void wake_locked();

  mutable std::mutex mutex_;
  std::condition_variable readable_;
  const Limits limits_;
  const Spawn spawn_;
  std::shared_ptr<PieceSource> source_;  // used only by the one running producer
  std::deque<std::vector<std::uint8_t>> pieces_;
  std::vector<std::vector<std::uint8_t>> spares_;  // read pieces, kept for their warm storage
  std::size_t offset_ = 0;                         // into pieces_.front()
  std::size_t queued_ = 0;
  bool producing_ = false;
  bool cancelled_ = false;
  Status ending_ = Status::Pending;  // End or Failed once the producer stopped for good
  std::function<void()> wake_;
};

}  // namespace vantrel
