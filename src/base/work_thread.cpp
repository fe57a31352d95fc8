#include "base/work_thread.h"

#include <system_error>
#include <utility>

namespace talvek {

WorkThread::~WorkThread() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WorkThread::Run(std::function<void()> job) {
  WaitUntilAtMost(waiting_);
  if (!thread_.joinable() && !inline_) {
    try {
      thread_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      inline_ = true;
    }
  }
  if (inline_) {
    job();
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void WorkThread::Wait() {
  WaitUntilAtMost(0);
}

void WorkThread::WaitUntilAtMost(size_t jobs) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this, jobs] { return jobs_.size() <= jobs; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkThread::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    // Run unlocked: the caller only adds to the end, which leaves a deque's elements where
    // they are.
    std::function<void()>& job = jobs_.front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    jobs_.pop_front();
    if (failure) {
      failure_ = failure;
      jobs_.clear();
    }
    changed_.notify_all();
  }
}

}  // namespace talvek
