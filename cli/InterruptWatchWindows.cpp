#include "cli/InterruptWatch.h"

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The system calls the control handler on a thread it makes for each event. The handler
// only counts the request; the watch's own thread makes the calls, so that they come one
// at a time and in order, as the signals' do elsewhere.
struct WatchState {
  std::function<void()> onInterrupt;
  std::mutex mutex;
  std::condition_variable changed;
  int pending = 0;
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
    ++state->pending;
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

struct InterruptWatch::Platform {
  std::shared_ptr<WatchState> state;
  std::thread watcher;
};

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt, bool /*hangups*/)
    : platform(std::make_unique<Platform>()) {
  auto state = std::make_shared<WatchState>();
  state->onInterrupt = std::move(onInterrupt);
  platform->state = state;
  platform->watcher = std::thread([state] {
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
      state->changed.wait(lock, [&] { return state->pending > 0 || state->ending; });
      if (state->ending) return;
      --state->pending;
      lock.unlock();
      state->onInterrupt();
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

void InterruptWatch::RaiseForTest() { OnControl(CTRL_C_EVENT); }
