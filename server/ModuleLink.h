#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "hid/HidBackend.h"
#include "protocol/HIDGraphics.h"
#include "server/DisplayState.h"
#include "session/ModuleSession.h"
#include "support/Clock.h"

// Keeps the module showing the server's latest frame, on a thread of its own so that a slow
// or absent module never holds up the clients: it connects (and reconnects after an unplug,
// trying once a second), sends only what changed since the module's last known content, and
// after a reconnect redraws everything. Key presses and infrared codes go to the key sink.
class ModuleLink : public HIDGraphics {
 public:
  // key: 1..8 for a module key, or -1 with the infrared code's first byte in `code`.
  using KeySink = std::function<void(int key, uint8_t code)>;

  static constexpr std::chrono::milliseconds kRetryInterval{1000};

  // path: the module to use, by port location or command interface path; empty: the only
  // one there is.
  ModuleLink(HidBackend& backend, Clock& clock, std::string path, KeySink keys);
  ~ModuleLink() override;
  ModuleLink(const ModuleLink&) = delete;
  ModuleLink& operator=(const ModuleLink&) = delete;

  void Start();
  void Stop();
  // The frame to show next; frames that arrive faster than the module takes them replace
  // each other, so only the latest is drawn.
  void Show(const DisplayState& state);
  bool Connected() const { return connected.load(); }
  // Reports written to the module so far.
  uint64_t ReportsSent() const { return reportsSent.load(); }
  // Times the module was (re)connected.
  uint64_t Connections() const { return connections.load(); }
  // Waits until everything handed to Show has been sent (or the timeout passed); for tests.
  bool WaitIdle(std::chrono::milliseconds timeout);

  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

 private:
  void Run();
  bool TryConnect();
  void Disconnect();

  ModuleSession session;
  KeySink keys;
  std::optional<DisplayState> known;  // what the module shows; none after a (re)connect

  std::mutex mutex;
  std::condition_variable wake;
  std::optional<DisplayState> wanted;
  bool dirty = false;
  bool stop = false;
  bool lost = false;
  bool busy = false;
  int lastKeys[2] = {0, 0};
  std::atomic<bool> connected{false};
  std::atomic<uint64_t> reportsSent{0};
  std::atomic<uint64_t> connections{0};
  std::thread thread;
};
