#include "app/ProgressPacer.h"

#include <QThread>
#include <utility>

ProgressPacer::ProgressPacer(Clock& clock, Show show) : clock(clock), show(std::move(show)) {
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [this] { Deliver(); });
}

bool ProgressPacer::OnOwnThread() const { return QThread::currentThread() == timer.thread(); }

void ProgressPacer::Report(const Step& step) {
  bool handOver = false;
  {
    std::lock_guard<std::mutex> guard(mutex);
    waiting = step;
    handOver = !std::exchange(handedOver, true);
  }
  if (!handOver) return;
  if (OnOwnThread()) {
    Deliver();
  } else {
    QMetaObject::invokeMethod(
        &timer, [this] { Deliver(); }, Qt::QueuedConnection);
  }
}

void ProgressPacer::Flush() {
  timer.stop();
  ShowWaiting(true);
  // The next step is the next operation's first: shown a gap after it comes, words and all.
  shownAt.reset();
  startedAt.reset();
  lastShown.reset();
  wordsShownAt.reset();
}

void ProgressPacer::Deliver() {
  {
    std::lock_guard<std::mutex> guard(mutex);
    if (!waiting) return;
  }
  // The first step waits a gap too: an operation over before then shows only its end, and
  // the window's thread is not busy drawing steps nobody could read.
  const Clock::Duration now = clock.Now();
  if (!shownAt && !startedAt) startedAt = now;
  // Checked again when the timer fires: a test's clock need not keep pace with the timer.
  const Clock::Duration since = now - (shownAt ? *shownAt : *startedAt);
  if (since < kGap) {
    timer.start(static_cast<int>((kGap - since).count()));
    return;
  }
  ShowWaiting(false);
}

void ProgressPacer::ShowWaiting(bool final) {
  std::optional<Step> step;
  {
    std::lock_guard<std::mutex> guard(mutex);
    step = std::exchange(waiting, std::nullopt);
    handedOver = false;
  }
  if (!step) {
    // The last step may be on the bar with older words beside it.
    if (final && lastShown && !lastWithWords) {
      lastWithWords = true;
      show(*lastShown, true);
    }
    return;
  }
  const Clock::Duration now = clock.Now();
  shownAt = now;
  const bool withWords =
      final || !wordsShownAt || step->code != wordsCode || now - *wordsShownAt >= kWordsGap;
  if (withWords) {
    wordsShownAt = now;
    wordsCode = step->code;
  }
  lastShown = step;
  lastWithWords = withWords;
  show(*step, withWords);
}
