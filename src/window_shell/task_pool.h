#pragma once
// The async task pool: a few worker threads for tasks (asynchronous commands, asset answers)
// and a separate set of blocking threads for file reads, so a slow disk never starves them.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel {

class ThreadPool {
 public:
  explicit ThreadPool(std::size_t threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> job);

 private:
  void work();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

class TaskPool {
 public:
  TaskPool(std::size_t workers, std::size_t blocking);
  // One task; nothing keeps a handle to it.
  void spawn(std::function<void()> task) { tasks_.post(std::move(task)); }
  // Work that blocks on the file system.
  void spawn_blocking(std::function<void()> job) { blocking_.post(std::move(job)); }

 private:
  ThreadPool tasks_;
  ThreadPool blocking_;
};

}  // namespace vantrel
