#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hid/HIDDevice.h"
#include "hid/HIDDevices.h"
#include "hid/HidBackend.h"
#include "protocol/HIDGraphics.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/ModeSwitchTiming.h"
#include "session/ModuleBus.h"
#include "support/Clock.h"
#include "support/Signal.h"

// The one way to reach a module: finds it (the one there is, or the one a port
// location or device path names), opens its command interface (and, when asked,
// its input-only interface), reads its version, switches its mode and finds it
// again at the same USB port, and notices when it is lost. The window, the
// command line, provisioning and the display server all connect through it;
// each shows what it wants through its own sink and switch watch.
class ModuleSession : public HIDGraphics {
 public:
  enum class Search { Found, NotFound, Several, NoPermission };
  enum class Switch {
    Done,               // back in the other mode, open and answering
    CameBackUnchanged,  // back in the mode it left (a boot loader with no
                        // firmware); open
    NotBack,            // not back (or not answering) before the limit; nothing open
    NotConnected,       // there was no module to switch
  };

  // What a caller shows while a switch runs; every call comes on the switching
  // thread.
  class SwitchWatch {
   public:
    virtual ~SwitchWatch() = default;
    // The limit's steps as they pass without the module: "Reconnecting %d ..."
    // with 0..4, then "Reconnecting FINAL ..." before the last look.
    virtual void Announce(const std::string &title) = 0;
    // At every look at the bus: how far the switch is, of the time it may take
    // at most.
    virtual void Progress(Clock::Duration elapsed, Clock::Duration limit) = 0;
  };

  static constexpr int32_t kSwitchTimeout = ModeSwitchTiming::kSwitchTimeout;
  // How long the version may take to come, asked again every kVersionRetry
  // meanwhile: a module may leave a query unanswered, or answer it too late.
  static constexpr Clock::Duration kVersionWait{3000};
  static constexpr Clock::Duration kVersionRetry{100};

  // where: the module to use, by port location ("1-1.4") or device path; empty:
  // the only one there is. Events of the protocol objects go on to sink.
  ModuleSession(HidBackend &backend, Clock &clock, std::string where, HIDGraphics *sink);
  // A session on a bus shared with others (provisioning runs one per module).
  ModuleSession(ModuleBus &bus, Clock &clock, std::string where, HIDGraphics *sink);
  ~ModuleSession() override;
  ModuleSession(const ModuleSession &) = delete;
  ModuleSession &operator=(const ModuleSession &) = delete;

  // The command interfaces of every module the search sees (each interface is
  // tried, so that one that may not be opened is noticed).
  std::vector<HidInterfaceInfo> Modules();
  // True when the last search skipped a module's interface for lack of
  // permission.
  bool LackedPermission() const { return devices.LastSearchLackedPermission(); }
  // Finds the module to use and opens it: the one `where` names, else the one
  // this session had before if it is there, else the only one. Several:
  // Candidates() names them.
  Search Connect();
  const std::vector<HidInterfaceInfo> &Candidates() const { return candidates; }
  // Opens the module's command interface; false, with the reason in *why if
  // given, when it cannot be opened or takes no requests.
  bool Open(const HidInterfaceInfo &module, std::string *why = nullptr);
  // Opens the input-only interface of the open module (normal mode); false when
  // it has none.
  bool OpenInput();
  // The protocol objects first, then the channels.
  void Release();

  HIDVorlix4x20 *Protocol() const { return protocol.get(); }
  HIDVorlix4x20 *InputProtocol() const { return inputProtocol.get(); }
  HIDDevice *Channel() const { return channel.get(); }
  HIDDevice *InputChannel() const { return inputChannel.get(); }
  const HIDDescriptor *Descriptor() const { return channel ? &channel->Descriptor() : nullptr; }
  // Open and its requests go out.
  bool Working() const { return protocol && protocol->LastWriteOk(); }
  bool Flasher() const { return protocol && protocol->IsFlasherMode(); }
  // The module's port location (its device path where the platform cannot
  // tell).
  const std::string &Key() const { return key; }
  // The open module reported itself gone (unplugged, or left the bus).
  bool Lost() const { return lost.load(std::memory_order_acquire); }
  HidBackend &Backend() const { return bus.Backend(); }
  Clock &SessionClock() const { return clock; }
  ModuleBus &Bus() const { return bus; }

  // Waits for the version answer, asking again while none comes; false when it
  // did not.
  bool WaitForVersion();
  // Asks for the version anew and waits for that answer as WaitForVersion does.
  bool AskVersion();

  // Switches the module to its other mode and follows it to its port: the reply
  // wait ends once the module has left the bus, the bus is then looked at every
  // kBusLook and the module is opened as soon as it is back and answers, and
  // its version read. Gives up after ModeSwitchTiming's schedule. The
  // input-only interface is not opened again.
  Switch SwitchMode(SwitchWatch &watch);
  // What a switch the user asked for is said as while it runs: where the module goes, not
  // that it is missing.
  static std::string SwitchHeadline(bool leavingFlasher);

  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

 private:
  std::optional<HidInterfaceInfo> FindFollowed(const std::set<std::string> &others);
  bool WaitForAnswerSince(uint64_t before);

  std::unique_ptr<ModuleBus> ownBus;
  ModuleBus &bus;
  Clock &clock;
  std::string where;
  HIDGraphics *sink;
  HIDDevices devices;
  std::unique_ptr<HIDDevice> channel;
  std::unique_ptr<HIDVorlix4x20> protocol;
  std::unique_ptr<HIDDevice> inputChannel;
  std::unique_ptr<HIDVorlix4x20> inputProtocol;
  std::vector<HidInterfaceInfo> candidates;
  std::string key;
  std::atomic<bool> lost{false};
  Signal versionSignal;
  std::atomic<uint64_t> versionAnswers{0};
};
