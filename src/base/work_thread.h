// Work that goes on beside its caller's: jobs run one at a time on a thread of their own, each
// while the caller prepares the next. Where no thread can be started, a job runs at once on
// the caller's thread. Either way the jobs run in the order given, each after what the caller
// did before it handed it over, and what a job throws reaches the caller.
#ifndef TALVEK_BASE_WORK_THREAD_H_
#define TALVEK_BASE_WORK_THREAD_H_

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace talvek {

class WorkThread {
 public:
  WorkThread() = default;
  WorkThread(const WorkThread&) = delete;
  WorkThread& operator=(const WorkThread&) = delete;
  // Waits for the job that runs, and ends the thread. An owner declares it last, so that a job
  // never outlives what it works on.
  ~WorkThread();

  // Waits for the job before, then hands this one over. What the job before threw is thrown
  // here instead, and this one is dropped.
  void Run(std::function<void()> job);
  // Waits for the job that runs; throws what it threw.
  void Wait();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // while it runs
  std::exception_ptr failure_;
  bool stopping_ = false;
  bool inline_ = false;  // the thread could not be started
  std::thread thread_;
};

}  // namespace talvek

#endif  // TALVEK_BASE_WORK_THREAD_H_
