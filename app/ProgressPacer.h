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
// hands it over, not one a step. The words ("Writing 37 from 512") change at most
// kWordsPerSecond times a second, and at once when the operation moves to its next stage:
// a count that changes faster cannot be read, and new words cost a relayout of the page
// around them. The first step is shown a gap after it came, so a short operation draws only
// its end. The last step always reaches the screen, words and all: Flush shows it at once,
// before the operation's result.
class ProgressPacer {
 public:
  struct Step {
    int32_t code;  // EVENT_ERASE_PROGRESS, EVENT_WRITE_PROGRESS or EVENT_READ_PROGRESS
    int32_t total;
    uint32_t current;
  };
  // withWords: the step's words are due too, not only its bar.
  using Show = std::function<void(const Step& step, bool withWords)>;

  static constexpr int kPerSecond = 30;
  static constexpr Clock::Duration kGap{1000 / kPerSecond};
  static constexpr int kWordsPerSecond = 4;
  static constexpr Clock::Duration kWordsGap{1000 / kWordsPerSecond};

  // show runs on the thread that makes the pacer (the window's); clock tells when the last
  // step was shown.
  ProgressPacer(Clock& clock, Show show);
  ProgressPacer(const ProgressPacer&) = delete;
  ProgressPacer& operator=(const ProgressPacer&) = delete;

  // Any thread.
  void Report(const Step& step);
  // The pacer's thread, when the operation has ended: shows the step still waiting, if
  // any, at once.
  void Flush();

 private:
  bool OnOwnThread() const;
  // Shows the waiting step now, or when kGap has passed since the last one was shown.
  void Deliver();
  // final: the operation's last step, shown whole.
  void ShowWaiting(bool final);

  Clock& clock;
  Show show;
  QTimer timer;
  std::mutex mutex;
  std::optional<Step> waiting;
  // A Deliver is queued or the timer runs: the waiting step will be shown without another.
  bool handedOver = false;
  std::optional<Clock::Duration> shownAt;
  // When the operation's first step came, until one is shown.
  std::optional<Clock::Duration> startedAt;
  // When words were last shown, and for which stage (the step's code).
  std::optional<Clock::Duration> wordsShownAt;
  int32_t wordsCode = 0;
  // The step last shown, and whether its words were: Flush completes it.
  std::optional<Step> lastShown;
  bool lastWithWords = false;
};
