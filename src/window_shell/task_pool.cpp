/*
 * Runs posted jobs on a fixed set of threads that take them from a shared queue, oldest first.
 */
#include "window_shell/task_pool.h"

namespace vantrel {

ThreadPool::ThreadPool(std::size_t threads) {
  if (threads == 0) threads = 1;
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void ThreadPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Leaves only when the queue is empty too, so destruction first runs the jobs already
      // queued.
      if (stopping_ && jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs outside the lock, so other workers can go on and a job may itself post.
    job();
  }
}

TaskPool::TaskPool(std::size_t workers, std::size_t blocking) : tasks_(workers), blocking_(blocking) {}

}  // namespace vantrel
