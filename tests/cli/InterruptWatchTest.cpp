// The user's stop requests reach the command on the watch's own thread, one call per
// request, whichever thread the system delivers them on.
#include "cli/InterruptWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/common/Eventually.h"

namespace {

TEST(InterruptWatch, EachRequestIsOneCallOnTheWatchsThread) {
  std::mutex mutex;
  std::vector<std::thread::id> callers;
  auto calls = [&] {
    std::lock_guard<std::mutex> guard(mutex);
    return callers.size();
  };
  {
    InterruptWatch watch([&] {
      std::lock_guard<std::mutex> guard(mutex);
      callers.push_back(std::this_thread::get_id());
    });
    for (size_t request = 1; request <= 3; ++request) {
      InterruptWatch::RaiseForTest();
      ASSERT_TRUE(Eventually([&] { return calls() >= request; })) << request;
    }
  }
  ASSERT_EQ(calls(), 3u);
  EXPECT_NE(callers[0], std::this_thread::get_id())
      << "the requester's thread must not run the call";
  EXPECT_EQ(callers[1], callers[0]);
  EXPECT_EQ(callers[2], callers[0]);
}

}  // namespace
