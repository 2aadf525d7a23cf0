#include <gtest/gtest.h>

#include <vector>

#include "app/ProgressPacer.h"
#include "protocol/HIDGraphics.h"
#include "support/ManualClock.h"
#include "tests/app/ShellFixture.h"

namespace {

struct Shown {
  uint32_t current;
  bool withWords;
};

// The words beside the bar are held back while the bar moves on; the operation's end must
// still show the last step's words, not an older count beside a full bar.
TEST(ProgressPacer, TheEndShowsTheLastStepsWordsThoughTheBarHadIt) {
  ManualClock clock;
  std::vector<Shown> shown;
  ProgressPacer pacer(clock, [&](const ProgressPacer::Step& step, bool withWords) {
    shown.push_back({step.current, withWords});
  });
  pacer.Report({EVENT_READ_PROGRESS, 10, 1});
  clock.Advance(ProgressPacer::kGap);
  ASSERT_TRUE(WaitUntil([&] { return shown.size() == 1; }));
  EXPECT_TRUE(shown[0].withWords) << "a first step comes with its words";

  clock.Advance(ProgressPacer::kGap);
  pacer.Report({EVENT_READ_PROGRESS, 10, 10});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_FALSE(shown[1].withWords) << "words change at most a few times a second";

  pacer.Flush();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].current, 10u);
  EXPECT_TRUE(shown[2].withWords);
}

}  // namespace
