#include "base/work_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

namespace talvek {
namespace {

TEST(WorkThreadTest, JobsRunInTurnEachAfterWhatTheCallerDidBeforeIt) {
  std::vector<int> done;
  std::vector<int> handed(200, -1);
  {
    WorkThread thread;
    for (int i = 0; i < 200; ++i) {
      // What the caller wrote before handing the job over is there for it; the order is kept.
      handed[i] = 7 * i;
      thread.Run([&done, &handed, i] { done.push_back(handed[i] == 7 * i ? i : -1); });
    }
    thread.Wait();
    EXPECT_EQ(done.size(), 200u);
  }
  for (int i = 0; i < 200; ++i) ASSERT_EQ(done[i], i);
}

TEST(WorkThreadTest, AJobRunsWhileTheCallerGoesOn) {
  WorkThread thread;
  std::promise<void> caller_went_on;
  bool saw_caller = false;
  thread.Run([&] {
    // Run on the caller's thread, the job would wait here for what comes after Run.
    saw_caller =
        caller_went_on.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  });
  caller_went_on.set_value();
  thread.Wait();
  EXPECT_TRUE(saw_caller);
}

TEST(WorkThreadTest, WhatAJobThrowsReachesTheCallerOnceAndTheNextJobIsDropped) {
  WorkThread thread;
  int ran = 0;
  thread.Run([] { throw std::runtime_error("first"); });
  EXPECT_THROW(thread.Run([&ran] { ++ran; }), std::runtime_error);
  thread.Wait();  // thrown already
  EXPECT_EQ(ran, 0);
  thread.Run([&ran] { ++ran; });
  thread.Run([] { throw std::length_error("last"); });
  EXPECT_THROW(thread.Wait(), std::length_error);
  thread.Wait();
  EXPECT_EQ(ran, 1);
}

TEST(WorkThreadTest, JobsWaitTheirTurnUpToTheirNumberAndThoseAfterAFailureAreDropped) {
  WorkThread thread(2);
  std::promise<void> both_handed_over;
  std::vector<int> ran;
  bool saw_caller = false;
  thread.Run([&] {
    // With no room for the two that follow, the caller would wait here for this job.
    saw_caller = both_handed_over.get_future().wait_for(std::chrono::seconds(30)) ==
                 std::future_status::ready;
    ran.push_back(1);
  });
  thread.Run([&ran] { ran.push_back(2); });
  thread.Run([&ran] { ran.push_back(3); });
  both_handed_over.set_value();
  thread.Wait();
  EXPECT_TRUE(saw_caller);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));

  std::promise<void> all_handed_over;
  thread.Run([&] {
    all_handed_over.get_future().wait_for(std::chrono::seconds(30));
    throw std::runtime_error("first");
  });
  thread.Run([&ran] { ran.push_back(4); });
  thread.Run([&ran] { ran.push_back(5); });
  all_handed_over.set_value();
  EXPECT_THROW(thread.Wait(), std::runtime_error);
  thread.Run([&ran] { ran.push_back(6); });
  thread.Wait();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 6}));
}

TEST(WorkThreadTest, TheThreadEndsOnlyAfterItsJob) {
  bool finished = false;
  std::promise<void> started;
  {
    WorkThread thread;
    thread.Run([&] {
      started.set_value();
      volatile unsigned spin = 0;
      for (unsigned i = 0; i < 20'000'000; ++i) spin = spin + 1;
      finished = true;
    });
    started.get_future().wait();
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace talvek
