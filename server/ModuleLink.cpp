/*
 * Keeps one module in step with the server from a background thread. Show stores the newest wanted
 * frame under the mutex and wakes Run. Run connects, diffs that frame against what the module is
 * known to show through ReportPlanner, and writes the reports with the lock released.
 * OnDeviceEvent flags a lost module for Run and passes new key presses and infrared codes to the
 * key sink. Stop joins the thread before releasing the session.
 */
#include "server/ModuleLink.h"

#include <vector>

#include "protocol/HIDVorlix4x20.h"
#include "server/ReportPlanner.h"
#include "support/Trace.h"

ModuleLink::ModuleLink(HidBackend& backend, Clock& clock, std::string path, KeySink keys)
    : session(backend, clock, std::move(path), this), keys(std::move(keys)) {}

ModuleLink::~ModuleLink() { Stop(); }

void ModuleLink::Start() {
  std::lock_guard<std::mutex> guard(mutex);
  // A second Start while the thread is running does nothing.
  if (thread.joinable()) return;
  stop = false;
  thread = std::thread([this] { Run(); });
}

void ModuleLink::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex);
    stop = true;
  }
  wake.notify_all();
  if (thread.joinable()) thread.join();
  // The session is released only after the join, so this never runs alongside a connect or send
  // inside Run.
  Disconnect();
}

void ModuleLink::Show(const DisplayState& state) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    wanted = state;
    dirty = true;
  }
  wake.notify_all();
}

bool ModuleLink::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  // Run notifies each time it goes idle or a connect attempt fails; while disconnected with a
  // frame pending, dirty stays set and this returns false at the timeout.
  return wake.wait_for(lock, timeout, [this] { return !dirty && !busy; });
}

void ModuleLink::OnDeviceEvent(bool, int32_t code, int32_t param1, uint32_t param2) {
  if (code == EVENT_DEVICE_LOST) {
    {
      std::lock_guard<std::mutex> guard(mutex);
      lost = true;
    }
    wake.notify_all();
    return;
  }
  if (code == EVENT_KEYS && keys) {
    // A key counts when it goes down; holding it or releasing it says nothing new.
    const int now[2] = {param1, static_cast<int>(param2)};
    // Example: last {3,0}, now {3,5}: only 5 is reported; a following {0,5} reports nothing.
    std::vector<int> pressed;
    {
      std::lock_guard<std::mutex> guard(mutex);
      for (int key : now) {
        if (key != 0 && key != lastKeys[0] && key != lastKeys[1]) pressed.push_back(key);
      }
      lastKeys[0] = now[0];
      lastKeys[1] = now[1];
    }
    // The sink runs outside the lock, so it may call Show without deadlocking on the same mutex.
    for (int key : pressed) keys(key, 0);
  }
  // The cast keeps the low byte of param2.
  if (code == EVENT_IR && keys && param1 > 0) keys(-1, static_cast<uint8_t>(param2));
}

bool ModuleLink::TryConnect() {
  // Only a module that shows text will do; one in flasher mode is left alone.
  if (session.Connect() != ModuleSession::Search::Found || !session.Working() || session.Flasher() ||
      !session.Channel()->IsOpen()) {
    session.Release();
    return false;
  }
  // The keys arrive on the module's input-only interface.
  session.OpenInput();
  Trace(0, "server: module connected at %s\n", session.Descriptor()->DevicePath().c_str());
  return true;
}

void ModuleLink::Disconnect() {
  session.Release();
  known.reset();
  connected = false;
}

void ModuleLink::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  while (!stop) {
    if (lost) {
      lost = false;
      lock.unlock();
      Trace(0, "server: module gone; the clients stay and it is redrawn when it is back\n");
      Disconnect();
      lock.lock();
      continue;
    }
    if (!connected) {
      busy = true;
      lock.unlock();
      const bool ok = TryConnect();
      lock.lock();
      busy = false;
      if (ok) {
        connected = true;
        ++connections;
        // A key still held across the reconnect counts as a new press on its next event.
        lastKeys[0] = lastKeys[1] = 0;
        // Disconnect dropped `known`, so a pending frame is redrawn in full; with no frame yet
        // there is nothing to send.
        dirty = wanted.has_value();
        continue;
      }
      wake.notify_all();
      // Show's notify does not cut this pause short, because only stop satisfies the predicate.
      wake.wait_for(lock, kRetryInterval, [this] { return stop; });
      continue;
    }
    if (!dirty) {
      wake.notify_all();
      wake.wait(lock, [this] { return stop || dirty || lost; });
      continue;
    }
    // The frame is copied under the lock. A Show during the send sets dirty again, and the next
    // turn diffs the newer frame against `known`.
    const DisplayState next = *wanted;
    dirty = false;
    busy = true;
    lock.unlock();
    bool ok = true;
    for (const HArray& report : ReportPlanner::Plan(known ? &*known : nullptr, next)) {
      ok = session.Channel()->WriteReport(report);
      if (!ok) break;
      ++reportsSent;
    }
    // After a failed write `known` stays old, and the lost flag set below makes the next turn
    // disconnect, which discards it anyway.
    if (ok) known = next;
    lock.lock();
    busy = false;
    if (!ok) lost = true;
  }
}
