#include "cli/InterruptWatch.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The system calls the control handler on a thread it makes for each event. The handler
// only counts the request; the watch's own thread makes the calls, so that they come one
// at a time and in order, as the signals' do elsewhere.
struct WatchState {
  std::function<void(InterruptWatch::Request)> onRequest;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<InterruptWatch::Request> pending;
  bool ending = false;
};

std::mutex watchesMutex;
std::vector<std::shared_ptr<WatchState>> watches;  // the newest gets the requests

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  std::shared_ptr<WatchState> state;
  {
    std::lock_guard<std::mutex> guard(watchesMutex);
    if (!watches.empty()) state = watches.back();
  }
  if (!state) return FALSE;  // the system's own handling: the program ends
  {
    std::lock_guard<std::mutex> guard(state->mutex);
    state->pending.push_back(event == CTRL_CLOSE_EVENT ? InterruptWatch::Request::Hangup
                                                       : InterruptWatch::Request::Interrupt);
  }
  state->changed.notify_one();
  if (event == CTRL_CLOSE_EVENT) {
    // The system ends the program as soon as the handler returns, and after a few seconds
    // in any case. Holding on gives the program that time to end in order; its own exit
    // ends this thread.
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

// A closed console is a request too, but Windows ends the program a few seconds after it
// (see OnControl), whether the work is done or not.
const char* const InterruptWatch::kSecondRequest =
    "a second Ctrl-C or Ctrl-Break (the first lets the operation finish; closing the console "
    "gives it only the few seconds Windows waits before it ends the program)";
const char* const InterruptWatch::kServerStops =
    "It runs until Ctrl-C or Ctrl-Break, or until its console is closed.\n";
const char* const InterruptWatch::kProvisionStops =
    "Ctrl-C or Ctrl-Break lets the steps under way finish, then stops; closing the\n"
    "console ends it a few seconds later, finished or not.\n";

struct InterruptWatch::Platform {
  std::shared_ptr<WatchState> state;
  std::thread watcher;
};

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt, bool hangups)
    : InterruptWatch([onInterrupt = std::move(onInterrupt)](Request) { onInterrupt(); }, hangups) {}

InterruptWatch::InterruptWatch(std::function<void(Request)> onRequest, bool /*hangups*/)
    : platform(std::make_unique<Platform>()) {
  auto state = std::make_shared<WatchState>();
  state->onRequest = std::move(onRequest);
  platform->state = state;
  platform->watcher = std::thread([state] {
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
      state->changed.wait(lock, [&] { return !state->pending.empty() || state->ending; });
      if (state->ending) return;
      const Request request = state->pending.front();
      state->pending.pop_front();
      lock.unlock();
      state->onRequest(request);
      lock.lock();
    }
  });
  std::lock_guard<std::mutex> guard(watchesMutex);
  watches.push_back(state);
  if (watches.size() == 1) SetConsoleCtrlHandler(OnControl, TRUE);
}

InterruptWatch::~InterruptWatch() {
  const std::shared_ptr<WatchState>& state = platform->state;
  {
    std::lock_guard<std::mutex> guard(watchesMutex);
    std::erase(watches, state);
    if (watches.empty()) SetConsoleCtrlHandler(OnControl, FALSE);
  }
  {
    std::lock_guard<std::mutex> guard(state->mutex);
    state->ending = true;
  }
  state->changed.notify_one();
  platform->watcher.join();
}

void InterruptWatch::RaiseForTest(Request request) {
  if (CanRaiseForTest(request)) OnControl(CTRL_C_EVENT);
}

// A close would hold the calling thread for good; SIGTERM has no console event.
bool InterruptWatch::CanRaiseForTest(Request request) { return request == Request::Interrupt; }
