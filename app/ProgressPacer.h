#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "support/Clock.h"

// Brings a memory operation's progress to the screen at most kPerSecond times a second,
// whatever thread reports it. A firmware write reports every request, hundreds a second,
// and drawing each would cost the window's thread more time than the write itself takes.
// Of the steps reported from another thread only the latest is kept, and one queued call
// hands it over, not one a step. The last step always reaches the screen: Flush shows it
// at once, before the operation's result.
class ProgressPacer {
 public:
  struct Step {
    int32_t code;  // EVENT_ERASE_PROGRESS, EVENT_WRITE_PROGRESS or EVENT_READ_PROGRESS
    int32_t total;
    uint32_t current;
  };
  using Show = std::function<void(const Step& step)>;

  static constexpr int kPerSecond = 30;
  static constexpr Clock::Duration kGap{1000 / kPerSecond};

  // show runs on the thread that makes the pacer (the window's); clock tells when the last
  // step was shown.
  ProgressPacer(Clock& clock, Show show);
  ProgressPacer(const ProgressPacer&) = delete;
  ProgressPacer& operator=(const ProgressPacer&) = delete;

  // Any thread.
  void Report(const Step& step);
  // The pacer's thread: shows the step still waiting, if any, at once.
  void Flush();

 private:
  bool OnOwnThread() const;
  // Shows the waiting step now, or when kGap has passed since the last one was shown.
  void Deliver();
  void ShowWaiting();

  Clock& clock;
  Show show;
  QTimer timer;
  std::mutex mutex;
  std::optional<Step> waiting;
  // A Deliver is queued or the timer runs: the waiting step will be shown without another.
  bool handedOver = false;
  std::optional<Clock::Duration> shownAt;
};
