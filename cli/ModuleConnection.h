#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hid/HIDDevice.h"
#include "hid/HIDDevices.h"
#include "hid/HidBackend.h"
#include "protocol/HIDGraphics.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/ModeSwitchTiming.h"
#include "support/Clock.h"
#include "support/Signal.h"

// The connection to one module's command interface, opened as the GUI opens it: the
// channel, then the protocol object (which initialises the display in normal mode). It
// passes the protocol's events on to the sink given at construction and notices the
// version answer.
class ModuleConnection : public HIDGraphics {
 public:
  enum class Search { Found, NotFound, Several, NoPermission };

  static constexpr int32_t kSwitchTimeout = ModeSwitchTiming::kSwitchTimeout;
  static constexpr Clock::Duration kRestartSleep = ModeSwitchTiming::kRestartSleep;
  static constexpr Clock::Duration kRetrySleep = ModeSwitchTiming::kRetrySleep;
  static constexpr int kSilentAttempts = ModeSwitchTiming::kSilentTries;
  static constexpr Clock::Duration kVersionWait{3000};

  // path: the command interface to use among several modules; empty to accept exactly one.
  ModuleConnection(HidBackend& backend, Clock& clock, std::string path, HIDGraphics* sink);
  ~ModuleConnection() override;
  ModuleConnection(const ModuleConnection&) = delete;
  ModuleConnection& operator=(const ModuleConnection&) = delete;

  // The command interfaces of every module the search sees.
  std::vector<HidInterfaceInfo> Modules();
  // True when the last search skipped a module's interface for lack of permission.
  bool LackedPermission() const { return devices.LastSearchLackedPermission(); }

  // Finds the one module to use and opens it. Several: Candidates() names them.
  Search Connect();
  // Opens the given command interface.
  void Open(const HidInterfaceInfo& module);
  // Deletes the protocol object, then the channel.
  void Release();

  HIDVorlix4x20* Protocol() const { return protocol.get(); }
  // The HID access and clock the connection runs on (selftest opens more through them).
  HidBackend& Backend() const { return backend; }
  Clock& ConnectionClock() const { return clock; }
  const HIDDescriptor* Descriptor() const { return channel ? &channel->Descriptor() : nullptr; }
  bool Working() const { return protocol && protocol->LastWriteOk(); }
  const std::vector<HidInterfaceInfo>& Candidates() const { return candidates; }
  // Waits until the version answer is in; false when it did not come.
  bool WaitForVersion();

  // Switches the module to its other mode and reconnects as the GUI does: release, 6 s,
  // up to five tries 2 s apart, then a final one. announce gets "Reconnecting %d ..." and
  // "Reconnecting FINAL ..." before each try. True when connected and working afterwards.
  bool SwitchModeAndReconnect(const std::function<void(const std::string&)>& announce);

  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

 private:
  HidBackend& backend;
  Clock& clock;
  std::string path;
  HIDGraphics* sink;
  HIDDevices devices;
  std::unique_ptr<HIDDevice> channel;
  std::unique_ptr<HIDVorlix4x20> protocol;
  std::vector<HidInterfaceInfo> candidates;
  // During a reconnect: the other modules, which the module that comes back is not.
  std::optional<std::set<std::string>> others;
  Signal versionSignal;
};
