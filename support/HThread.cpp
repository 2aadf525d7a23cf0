/*
 * Starts and stops the thread behind HThread, keeping its flags in a State that the thread shares,
 * so the thread can record its end even after Stop has abandoned it. Stop waits through the Clock
 * on that State's signal until the thread marks itself stopped.
 */
#include "support/HThread.h"

#include "support/Trace.h"

HThread::HThread(Clock& clock) : clock(clock), state(std::make_shared<State>()) {}

HThread::~HThread() { Stop(5000); }

bool HThread::Start() {
  // Stopped stays false from Start until the thread records its end, so a second Start in that
  // time reports success and starts nothing.
  if (!state->stopped.load(std::memory_order_acquire)) return true;
  if (thread.joinable()) thread.join();  // a finished thread not yet collected
  state->running.store(true, std::memory_order_release);
  state->stopped.store(false, std::memory_order_release);
  try {
    std::shared_ptr<State> shared = state;
    // The thread holds its own shared_ptr copy, so a State replaced by Stop stays alive while the
    // abandoned thread writes to it.
    thread = std::thread([this, shared] {
      Run();
      shared->running.store(false, std::memory_order_release);
      // running drops before stopped is set, so Stopped() true means Run has returned.
      shared->ended.Publish([&] { shared->stopped.store(true, std::memory_order_release); });
    });
  } catch (const std::system_error&) {
    state->running.store(false, std::memory_order_release);
    state->stopped.store(true, std::memory_order_release);
    return false;
  }
  return true;
}

bool HThread::OnOwnThread() const { return thread.get_id() == std::this_thread::get_id(); }

bool HThread::Stop(uint32_t timeoutMs) {
  state->running.store(false, std::memory_order_release);
  if (!thread.joinable()) return true;
  if (OnOwnThread()) {
    // A thread never waits for itself; it ends when its Run returns.
    thread.detach();
    return true;
  }
  Clock::Duration limit = timeoutMs == 0xFFFFFFFFu ? Clock::Duration::max() / 2
                                                    : Clock::Duration((timeoutMs / 10 + 1) * 10LL);
  std::shared_ptr<State> shared = state;
  bool ended = clock.WaitFor(shared->ended, [&] { return shared->stopped.load(std::memory_order_acquire); },
                             limit);
  if (ended) {
    thread.join();
  } else {
    Trace(kTraceFaults, "Thread did not stop within %u ms: abandoned\n", timeoutMs);
    thread.detach();
    // A fresh state: the abandoned thread keeps the old one and can no longer mark us.
    state = std::make_shared<State>();
  }
  return true;
}
