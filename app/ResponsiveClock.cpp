/*
 * Runs waits made on the application's main thread on a short-lived helper thread, while a nested
 * event loop keeps that thread handling events. Waits from any other thread, or made with no
 * application object, go straight to the wrapped clock. KeepAlive is the one path for a kept-alive
 * wait: it starts the quarter-second ticker, installs the input filter on the outermost wait, runs
 * the wait and joins it.
 */
#include "app/ResponsiveClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <thread>

ResponsiveClock::ResponsiveClock(Clock& inner) : inner(inner) {}

ResponsiveClock::~ResponsiveClock() = default;

Clock::Duration ResponsiveClock::Now() const { return inner.Now(); }

bool ResponsiveClock::OnWindowThread() const {
  // With no application object there is no window thread, so every wait passes through.
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void ResponsiveClock::Sleep(Duration d) {
  if (!OnWindowThread()) {
    inner.Sleep(d);
    return;
  }
  KeepAlive([this, d] { inner.Sleep(d); });
}

bool ResponsiveClock::WaitFor(Signal& signal, const std::function<bool()>& ready, Duration timeout) {
  if (!OnWindowThread()) return inner.WaitFor(signal, ready, timeout);
  bool result = false;
  // The helper writes result, and it is read here only after KeepAlive has joined the helper.
  KeepAlive([&] { result = inner.WaitFor(signal, ready, timeout); });
  return result;
}

void ResponsiveClock::RunKeepingAlive(const std::function<void()>& operation) {
  if (!OnWindowThread()) {
    operation();
    return;
  }
  KeepAlive(operation);
}

void ResponsiveClock::GuardWindow(QWidget* window) { guarded = window; }

void ResponsiveClock::SetTick(std::function<void()> function) { tick = std::move(function); }

void ResponsiveClock::KeepAlive(const std::function<void()>& wait) {
  QEventLoop loop;
  QTimer ticker;
  ticker.setInterval(kTickMs);
  connect(&ticker, &QTimer::timeout, this, [this] {
    if (tick) tick();
  });
  // depth counts nested waits, since an event handled inside the loop may wait again: the
  // outermost wait installs the filter, and only the outermost removes it.
  if (++depth == 1) QCoreApplication::instance()->installEventFilter(this);
  ticker.start();
  std::thread helper([&wait, &loop] {
    wait();
    // The quit is queued, so it runs on this thread inside loop.exec, even when wait returns
    // before exec has started.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // Returns when the helper is done, or early when the application quits; either way the
  // helper is joined before anything it refers to goes.
  loop.exec();
  helper.join();
  ticker.stop();
  if (--depth == 0) QCoreApplication::instance()->removeEventFilter(this);
}

bool ResponsiveClock::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu: {
      auto* widget = qobject_cast<QWidget*>(watched);
      // A guarded window that has been destroyed reads as null through QPointer, so its input is
      // no longer held off.
      if (!widget || !guarded || widget->window() != guarded) break;
      // An accepted override keeps the window's shortcuts (F1) from firing as well.
      if (event->type() == QEvent::ShortcutOverride) event->accept();
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
