#include "emulator/StateLock.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ManualClock.h"
#include "tests/common/TempDir.h"
#include "tests/common/TestProcess.h"

namespace {

// The second user of a state file waits (on its clock) and then names the first.
TEST(StateLockTest, ASecondHolderWaitsThenNamesTheFirst) {
  TempDir dir;
  ManualClock clock;
  StateLock first;
  ASSERT_TRUE(first.Acquire("module.state", clock)) << first.Problem();

  StateLock second;
  const Clock::Duration before = clock.Now();
  EXPECT_FALSE(second.Acquire("module.state", clock));
  EXPECT_GE(clock.Now() - before, StateLock::kWait) << "it waited its time";
  const std::string self = "process " + std::to_string(CurrentProcessId()) + " (";
  EXPECT_EQ(second.Problem().rfind(self, 0), 0u) << second.Problem();
  EXPECT_NE(second.Problem().find("tests_emulator"), std::string::npos) << second.Problem();

  // Released, it is free at once.
  first.Release();
  const Clock::Duration then = clock.Now();
  EXPECT_TRUE(second.Acquire("module.state", clock)) << second.Problem();
  EXPECT_EQ(clock.Now(), then);
}

}  // namespace
