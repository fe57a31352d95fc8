// Work that goes on beside its caller's: jobs run one at a time on a thread of their own, each
// while the caller prepares the next, and a given number of further jobs may wait their turn.
// Where no thread can be started, a job runs at once on the caller's thread. Either way the
// jobs run in the order given, each after what the caller did before it handed it over, and
// what a job throws reaches the caller.
#ifndef TALVEK_BASE_WORK_THREAD_H_
#define TALVEK_BASE_WORK_THREAD_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace talvek {

class WorkThread {
 public:
  WorkThread() = default;
  // Up to waiting jobs wait their turn beside the one that runs before Run waits: a caller
  // that hands over jobs at an even pace is not held up by a job that the system delays.
  explicit WorkThread(size_t waiting) : waiting_(waiting) {}
  WorkThread(const WorkThread&) = delete;
  WorkThread& operator=(const WorkThread&) = delete;
  // Waits for the job that runs, and ends the thread. An owner declares it last, so that a job
  // never outlives what it works on.
  ~WorkThread();

  // Waits until no more than the jobs that may wait are there (by default, for the job
  // before), then hands this one over. What a job before threw is thrown here instead, and
  // this one is dropped, as are the jobs that waited behind the one that threw.
  void Run(std::function<void()> job);
  // Waits for every job handed over; throws what one threw.
  void Wait();

 private:
  // Until no more than jobs are handed over and not done; throws what one threw.
  void WaitUntilAtMost(size_t jobs);
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;  // the first while it runs, then those that wait
  size_t waiting_ = 0;
  std::exception_ptr failure_;
  bool stopping_ = false;
  bool inline_ = false;  // the thread could not be started
  std::thread thread_;
};

}  // namespace talvek

#endif  // TALVEK_BASE_WORK_THREAD_H_
