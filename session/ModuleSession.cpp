#include "session/ModuleSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hid/AccessAdvice.h"
#include "hid/ModuleIdentity.h"
#include "support/HList.h"
#include "support/Trace.h"

namespace {
std::string TryTitle(int attempt) {
  char title[32];
  std::snprintf(title, sizeof title, "Reconnecting %d ...", attempt);
  return title;
}
}  // namespace

ModuleSession::ModuleSession(HidBackend &backend, Clock &clock, std::string where, HIDGraphics *sink)
    : ownBus(std::make_unique<ModuleBus>(backend)),
      bus(*ownBus),
      clock(clock),
      where(std::move(where)),
      sink(sink),
      devices(backend, clock) {}

ModuleSession::ModuleSession(ModuleBus &bus, Clock &clock, std::string where, HIDGraphics *sink)
    : bus(bus), clock(clock), where(std::move(where)), sink(sink), devices(bus.Backend(), clock) {}

ModuleSession::~ModuleSession() { Release(); }

std::vector<HidInterfaceInfo> ModuleSession::Modules() {
  HList<HIDDescriptor> found;
  devices.Enumerate(MODULE_COMMAND_INTERFACE, found, MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT,
                    MODULE_VENDOR_ID);
  std::vector<HidInterfaceInfo> modules;
  found.Rewind();
  while (HIDDescriptor *descriptor = found.Next()) {
    modules.push_back(descriptor->Info());
    delete descriptor;
  }
  return modules;
}

ModuleSession::Search ModuleSession::Connect() {
  candidates = Modules();
  if (!where.empty()) {
    std::erase_if(candidates, [&](const HidInterfaceInfo &m) { return !ModuleBus::Names(m, where); });
  } else if (!key.empty() && std::any_of(candidates.begin(), candidates.end(),
                                         [&](const HidInterfaceInfo &m) { return ModuleBus::KeyOf(m) == key; })) {
    // The module this session had before, back at its port, is the one; one
    // plugged in beside it meanwhile is not.
    std::erase_if(candidates, [&](const HidInterfaceInfo &m) { return ModuleBus::KeyOf(m) != key; });
  }
  if (candidates.size() > 1) return Search::Several;
  if (candidates.empty()) return LackedPermission() ? Search::NoPermission : Search::NotFound;
  Open(candidates.front());
  return Search::Found;
}

bool ModuleSession::Open(const HidInterfaceInfo &module, std::string *why) {
  Release();
  key = ModuleBus::KeyOf(module);
  if (why) {
    // Opened once on its own first: the channel would hide why it cannot be.
    int error = 0;
    if (!bus.Backend().Open(module.path, &error)) {
      *why = "cannot open " + module.path + ": " + std::strerror(error);
      if (error == EACCES || error == EPERM) *why += std::string(" (") + AccessAdvice::Clause() + ")";
      return false;
    }
  }
  channel = devices.CreateChannel(std::make_unique<HIDDescriptor>(module));
  protocol = std::make_unique<HIDVorlix4x20>(MODULE_COMMAND_INTERFACE, channel.get(), kSwitchTimeout, clock);
  protocol->SetEventSink(this);
  if (!protocol->LastWriteOk()) {
    if (why) *why = "the module at " + module.path + " does not take requests";
    return false;
  }
  return true;
}

bool ModuleSession::OpenInput() {
  if (!channel || Flasher()) return false;
  std::optional<HidInterfaceInfo> input = bus.InterfaceOf(key, MODULE_INPUT_INTERFACE);
  if (!input) return false;
  inputProtocol.reset();
  inputChannel = devices.CreateChannel(std::make_unique<HIDDescriptor>(*input));
  inputProtocol = std::make_unique<HIDVorlix4x20>(MODULE_INPUT_INTERFACE, inputChannel.get(), kSwitchTimeout, clock);
  inputProtocol->SetEventSink(this);
  return true;
}

void ModuleSession::Release() {
  // The protocol objects detach from their channels before the channels stop
  // their readers.
  protocol.reset();
  inputProtocol.reset();
  channel.reset();
  inputChannel.reset();
  lost.store(false, std::memory_order_release);
}

bool ModuleSession::WaitForAnswerSince(uint64_t before) {
  // Counted in tries, not read off the clock: a clock another thread moves on (a test's)
  // still leaves every try its chance.
  auto answered = [&] { return versionAnswers.load(std::memory_order_acquire) != before; };
  for (int tries = static_cast<int>(kVersionWait / kVersionRetry); tries > 0; --tries) {
    if (clock.WaitFor(versionSignal, answered, kVersionRetry)) return true;
    if (!protocol || Lost()) return false;
    protocol->RequestVersion();
  }
  return answered();
}

bool ModuleSession::WaitForVersion() {
  if (!protocol) return false;
  const uint64_t before = versionAnswers.load(std::memory_order_acquire);
  if (protocol->VersionMajor() != -1) return true;
  return WaitForAnswerSince(before);
}

bool ModuleSession::AskVersion() {
  if (!protocol) return false;
  const uint64_t before = versionAnswers.load(std::memory_order_acquire);
  protocol->RequestVersion();
  return WaitForAnswerSince(before);
}

std::optional<HidInterfaceInfo> ModuleSession::FindFollowed(const std::set<std::string> &others) {
  // A port is the module's own; a device path may have moved to it or to a
  // newcomer, so where the platform tells no ports the module is the one that
  // is none of the others.
  return others.empty() ? bus.Find(key) : bus.FindExcept(others);
}

std::string ModuleSession::SwitchHeadline(bool leavingFlasher) {
  return leavingFlasher ? "Switching to the display firmware (normal mode) ..."
                        : "Switching to the boot loader (flasher mode) ...";
}

ModuleSession::Switch ModuleSession::SwitchMode(SwitchWatch &watch) {
  if (!protocol) return Switch::NotConnected;
  const bool wanted = !protocol->IsFlasherMode();
  std::set<std::string> others;
  if (channel->Descriptor().PortLocation().empty()) {
    for (const HidInterfaceInfo &module : bus.Modules()) {
      if (module.path != channel->Descriptor().DevicePath()) others.insert(module.path);
    }
    // An empty set would mean "follow the port"; a path that is never listed
    // keeps it apart.
    others.insert(std::string());
  }
  protocol->SwitchMode();
  Release();

  const Clock::Duration start = clock.Now();
  const Clock::Duration limit = ModeSwitchTiming::kGiveUp;
  int steps = 0;  // steps of the limit passed so far
  bool left = false;
  for (;;) {
    const Clock::Duration elapsed = clock.Now() - start;
    while (steps <= ModeSwitchTiming::kSilentTries &&
           elapsed >= ModeSwitchTiming::kRestartSleep + steps * ModeSwitchTiming::kRetrySleep) {
      watch.Announce(steps < ModeSwitchTiming::kSilentTries ? TryTitle(steps) : "Reconnecting FINAL ...");
      ++steps;
    }
    watch.Progress(std::min(elapsed, limit), limit);
    const bool last = elapsed >= limit;
    std::optional<HidInterfaceInfo> module = FindFollowed(others);
    // Tried on its own first: a node that cannot be opened yet (its permissions
    // are still being set) is looked at again, not retried by the protocol
    // object for seconds.
    std::string why;
    if (!module) {
      left = true;
    } else if (ModuleBus::IsFlasher(*module) == wanted) {
      if (Open(*module, &why) && Working()) {
        WaitForVersion();
        Trace(0, "Module back at %s after %lld ms\n", key.c_str(),
              static_cast<long long>((clock.Now() - start).count()));
        return Switch::Done;
      }
      Release();
    } else if (left || last) {
      // Gone and back as it was, or never gone: it will not switch.
      if (Open(*module, &why) && Working()) {
        WaitForVersion();
        return Switch::CameBackUnchanged;
      }
      Release();
    }
    if (last) return Switch::NotBack;
    const Clock::Duration nextStep = ModeSwitchTiming::kRestartSleep + steps * ModeSwitchTiming::kRetrySleep;
    Clock::Duration pause = ModeSwitchTiming::kBusLook;
    if (steps <= ModeSwitchTiming::kSilentTries && nextStep > elapsed) pause = std::min(pause, nextStep - elapsed);
    clock.Sleep(pause);
  }
}

void ModuleSession::OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) {
  if (code == EVENT_VERSION) versionSignal.Publish([this] { versionAnswers.fetch_add(1, std::memory_order_acq_rel); });
  if (code == EVENT_DEVICE_LOST) lost.store(true, std::memory_order_release);
  if (sink) sink->OnDeviceEvent(quiet, code, param1, param2);
}
