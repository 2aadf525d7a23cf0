#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "hid/HIDDevice.h"
#include "protocol/HIDGraphics.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/ModeSwitchTiming.h"
#include "provision/ModuleBus.h"
#include "support/Clock.h"
#include "support/Signal.h"

// The connection to one module of a provisioning run, kept across its mode switches: the
// module is found again by its port, never by the device path it had, so another module
// that takes that path meanwhile is never mistaken for it.
class FollowedModule : public HIDGraphics {
 public:
  static constexpr int32_t kSwitchTimeout = ModeSwitchTiming::kSwitchTimeout;
  // The reconnect after a mode switch, as the window does it: 6 s, then five tries 2 s
  // apart, then a final one.
  static constexpr Clock::Duration kRestartSleep = ModeSwitchTiming::kRestartSleep;
  static constexpr Clock::Duration kRetrySleep = ModeSwitchTiming::kRetrySleep;
  static constexpr int kTries = ModeSwitchTiming::kSilentTries + 1;
  static constexpr Clock::Duration kVersionWait{3000};
  static constexpr int kQueryTries = 3;

  // Events of the protocol object go on to sink (progress, results).
  FollowedModule(ModuleBus& bus, Clock& clock, std::string key, HIDGraphics* sink);
  ~FollowedModule() override;
  FollowedModule(const FollowedModule&) = delete;
  FollowedModule& operator=(const FollowedModule&) = delete;

  // Opens the module's command interface; false with the reason.
  bool Open(const HidInterfaceInfo& module, std::string* why);
  // Protocol object first, then the channel.
  void Release();
  // Switches to the other mode and finds the module at its port again. False with the
  // reason when it did not come back, or came back in the mode it left.
  bool SwitchMode(std::string* why);
  // Waits for the answer to the version request sent while connecting; false when none
  // came.
  bool WaitForVersion();
  // Asks for the version again and waits for that answer; a module may let a query's
  // answer come too late, so it asks up to kQueryTries times.
  bool AskVersion();
  // Asks for the splash sizes until accept holds for the answer (at most kQueryTries
  // times); false when it never did.
  bool AskSplashSizes(const std::function<bool(uint16_t maximum, uint16_t stored)>& accept);

  HIDVorlix4x20* Protocol() const { return protocol.get(); }
  bool Flasher() const { return protocol && protocol->IsFlasherMode(); }
  const std::string& Path() const { return path; }

  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

 private:
  ModuleBus& bus;
  Clock& clock;
  std::string key;
  std::string path;
  HIDGraphics* sink;
  std::unique_ptr<HIDDevice> channel;
  std::unique_ptr<HIDVorlix4x20> protocol;
  Signal versionSignal;
  std::atomic<uint64_t> versionAnswers{0};
};
