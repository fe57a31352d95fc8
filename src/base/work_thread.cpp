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
  Wait();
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
    job_ = std::move(job);
  }
  changed_.notify_all();
}

void WorkThread::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !job_; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkThread::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || job_; });
    if (!job_) return;
    // The caller leaves job_ alone while it is set, so that it runs unlocked.
    lock.unlock();
    std::exception_ptr failure;
    try {
      job_();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    job_ = nullptr;
    failure_ = failure;
    changed_.notify_all();
  }
}

}  // namespace talvek
