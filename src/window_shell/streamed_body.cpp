/*
 * Passes a body from a producer to a reader through a queue of byte pieces guarded by one mutex.
 * produce() appends pieces until the queue is full and then returns; read() drains them and spawns
 * produce() again once enough room is free. The producing_ flag, changed only under the lock,
 * keeps a single producer alive, which is why the source can run unlocked. ending_ stays Pending
 * until the source finishes or fails.
 */
#include "window_shell/streamed_body.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vantrel {

BodyPipe::BodyPipe(std::shared_ptr<PieceSource> rest, Spawn spawn, Limits limits)
    : limits_(limits), spawn_(std::move(spawn)), source_(std::move(rest)) {}

std::shared_ptr<BodyPipe> BodyPipe::create(std::vector<std::uint8_t> first, std::shared_ptr<PieceSource> rest,
                                           Spawn spawn, Limits limits) {
  std::shared_ptr<BodyPipe> pipe(new BodyPipe(std::move(rest), std::move(spawn), limits));
  pipe->queued_ = first.size();
  if (!first.empty()) pipe->pieces_.push_back(std::move(first));
  // Counted as producing from the start, so that no read starts a second producer.
  pipe->producing_ = pipe->source_ != nullptr;
  // With no source the body is just `first`: reads drain it, then answer End.
  if (!pipe->source_) pipe->ending_ = Status::End;
  return pipe;
}

void BodyPipe::produce() {
  for (;;) {
    std::vector<std::uint8_t> piece;
    {
      std::lock_guard lock(mutex_);
      if (cancelled_ || !source_) {
        source_.reset();
        producing_ = false;
        return;
      }
      if (queued_ >= limits_.ahead) {
        // Cleared under the same lock as the size check, so a read that makes room afterwards sees
        // it and restarts production.
        producing_ = false;  // the reader starts the next round
        return;
      }
      if (!spares_.empty()) {
        piece = std::move(spares_.back());
        spares_.pop_back();
      }
    }
    // Outside the lock: the reader keeps reading what is queued meanwhile.
    const auto step = source_->next(piece, limits_.piece);
    std::lock_guard lock(mutex_);
    // A cancel may have come while the source was working; its piece is then dropped.
    if (!cancelled_ && !piece.empty()) {
      queued_ += piece.size();
      pieces_.push_back(std::move(piece));
    }
    if (step != PieceSource::Step::More) {
      ending_ = step == PieceSource::Step::Done ? Status::End : Status::Failed;
      source_.reset();  // the decoder's memory goes as soon as it is done
      producing_ = false;
    }
    if (readable_locked()) wake_locked();
    if (!producing_) return;
  }
}

bool BodyPipe::readable_locked() const { return !pieces_.empty() || ending_ != Status::Pending || cancelled_; }

void BodyPipe::wake_locked() {
  readable_.notify_all();
  // Emptied before the call, so a wake runs at most once.
  if (auto wake = std::exchange(wake_, nullptr)) wake();
}

BodyPipe::Read BodyPipe::read(std::span<std::uint8_t> into) {
  bool restart = false;
  Read answer{Status::Data, 0};
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return {Status::End, 0};
    while (answer.bytes < into.size() && !pieces_.empty()) {
      auto& front = pieces_.front();
      const std::size_t n = std::min(into.size() - answer.bytes, front.size() - offset_);
      std::memcpy(into.data() + answer.bytes, front.data() + offset_, n);
      answer.bytes += n;
      queued_ -= n;
      offset_ += n;
      if (offset_ == front.size()) {
        // Queued bytes and spare storage share the `ahead` budget: by default, with 768 KiB still
        // queued, at most four 64 KiB spares are kept.
        if (queued_ + (spares_.size() + 1) * limits_.piece <= limits_.ahead) spares_.push_back(std::move(front));
        pieces_.pop_front();
        offset_ = 0;
      }
    }
    if (answer.bytes == 0) answer.status = ending_;
    // With the default 1 MiB, production resumes at 768 KiB or less.
    if (!producing_ && ending_ == Status::Pending && queued_ <= limits_.ahead - limits_.ahead / 4) {
      producing_ = true;
      restart = true;
    }
  }
  // Spawned after unlocking because produce() takes the same mutex; the captured pointer keeps the
  // pipe alive until the job ends.
  if (restart) spawn_([self = shared_from_this()] { self->produce(); });
  return answer;
}

BodyPipe::Read BodyPipe::read_waiting(std::span<std::uint8_t> into) {
  for (;;) {
    const auto answer = read(into);
    if (answer.status != Status::Pending) return answer;
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so a piece queued since the read is not missed.
    readable_.wait(lock, [this] { return readable_locked(); });
  }
}

bool BodyPipe::readable() const {
  std::lock_guard lock(mutex_);
  return readable_locked();
}

void BodyPipe::on_readable(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
  if (wake_ && readable_locked()) wake_locked();
}

void BodyPipe::cancel() {
  std::lock_guard lock(mutex_);
  if (cancelled_) return;
  cancelled_ = true;
  pieces_.clear();
  spares_.clear();
  queued_ = 0;
  // A running producer may be inside the source, so it releases it itself on its next round.
  if (!producing_) source_.reset();
  wake_locked();
}

std::size_t BodyPipe::queued() const {
  std::lock_guard lock(mutex_);
  return queued_;
}

}  // namespace vantrel
