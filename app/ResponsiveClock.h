#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "support/Clock.h"

class QWidget;

// A clock that keeps the window alive while the window's own thread waits: the wait (or a
// whole operation, RunKeepingAlive) runs on a helper thread, on the wrapped clock, while
// the window's thread goes on handling paint, move and timer events. Waits on other threads
// pass straight through. While a wait runs, mouse and key input for the guarded window is
// dropped, so nothing new can be started in the middle of an operation; other windows (the
// virtual module) stay usable.
class ResponsiveClock : public QObject, public Clock {
  Q_OBJECT
 public:
  explicit ResponsiveClock(Clock& inner);
  ~ResponsiveClock() override;

  Duration Now() const override;
  void Sleep(Duration d) override;
  bool WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) override;

  // Runs a whole operation (a memory write with its 1,000 reply waits, say) on one helper
  // thread while the window's thread goes on handling events, as a single wait does; its
  // own waits then pass straight through. Off the window's thread it just runs it.
  void RunKeepingAlive(const std::function<void()>& operation);
  // The window whose input is held off during waits.
  void GuardWindow(QWidget* window);
  // Called on the window's thread every quarter second of real time while a wait runs
  // (for countdowns); may be empty.
  void SetTick(std::function<void()> tick);
  // True while the window's thread is inside a wait.
  bool Waiting() const { return depth > 0; }

  static constexpr int kTickMs = 250;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OnWindowThread() const;
  // Runs wait on a helper thread and handles events here until it returns.
  void KeepAlive(const std::function<void()>& wait);

  Clock& inner;
  QPointer<QWidget> guarded;
  std::function<void()> tick;
  int depth = 0;
};
