/*
 * Turns SIGINT, SIGTERM and, when hangups is set, SIGHUP into calls of onRequest made one at a
 * time on a thread of its own. The constructor blocks those signals in the calling thread, and
 * threads made after it inherit that mask. A watcher thread then takes each signal with sigwait.
 * The destructor wakes and joins the watcher, takes any signal still pending and restores the
 * earlier mask.
 */
#include "cli/InterruptWatch.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

const char* const InterruptWatch::kSecondRequest =
    "a second Ctrl-C (SIGINT, SIGTERM or SIGHUP; the first lets the operation finish)";
const char* const InterruptWatch::kServerStops =
    "It runs until SIGINT or SIGTERM. To run it at boot, the systemd unit\n"
    "vorlix4x20-server.service comes with the program (installed, not enabled):\n"
    "'sudo systemctl enable --now vorlix4x20-server' starts it now and at each boot,\n"
    "'sudo systemctl edit vorlix4x20-server' gives it other options (ExecStart=).\n";
const char* const InterruptWatch::kProvisionStops =
    "Ctrl-C lets the steps under way finish, then stops.\n";

struct InterruptWatch::Platform {
  sigset_t watched;
  sigset_t previous;
  std::atomic<bool> ending{false};
  std::function<void(Request)> onRequest;
  std::thread watcher;
};

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt, bool hangups)
    : InterruptWatch([onInterrupt = std::move(onInterrupt)](Request) { onInterrupt(); }, hangups) {}

InterruptWatch::InterruptWatch(std::function<void(Request)> onRequest, bool hangups)
    : platform(std::make_unique<Platform>()) {
  Platform& p = *platform;
  p.onRequest = std::move(onRequest);
  sigemptyset(&p.watched);
  sigaddset(&p.watched, SIGINT);
  sigaddset(&p.watched, SIGTERM);
  if (hangups) sigaddset(&p.watched, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &p.watched, &p.previous);
  // The lambda keeps a reference into Platform, which the destructor frees only after the join.
  p.watcher = std::thread([&p] {
    for (;;) {
      int signal = 0;
      // A failed wait is retried rather than ending the watcher.
      if (sigwait(&p.watched, &signal) != 0) continue;
      // Checked after each wait, so the destructor's own SIGTERM ends the loop and never reaches
      // onRequest.
      if (p.ending.load(std::memory_order_acquire)) return;
      // Any other signal here is SIGHUP, which is in the set only when hangups was asked for.
      p.onRequest(signal == SIGINT    ? Request::Interrupt
                  : signal == SIGTERM ? Request::Terminate
                                      : Request::Hangup);
    }
  });
}

InterruptWatch::~InterruptWatch() {
  Platform& p = *platform;
  p.ending.store(true, std::memory_order_release);
  // The watcher is the only thread waiting for the signal: this one wakes it.
  pthread_kill(p.watcher.native_handle(), SIGTERM);
  p.watcher.join();
  // A request that came after the watcher ended is still pending; taken here, it cannot end
  // the process once the mask is restored.
  const timespec now{0, 0};
  // With a zero timeout this returns at once; it loops until no watched signal is pending.
  while (sigtimedwait(&p.watched, nullptr, &now) > 0) {
  }
  // Restores the mask saved at construction.
  pthread_sigmask(SIG_SETMASK, &p.previous, nullptr);
}

void InterruptWatch::RaiseForTest(Request request) {
  kill(getpid(), request == Request::Interrupt   ? SIGINT
                 : request == Request::Terminate ? SIGTERM
                                                 : SIGHUP);
}

// Each of the three requests maps to a signal that kill can raise.
bool InterruptWatch::CanRaiseForTest(Request) { return true; }
