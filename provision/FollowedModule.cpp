/*
 * Keeps one module's connection across its mode switches. Open first opens the device path
 * directly through the backend, so a refusal comes with its errno, then builds the channel and a
 * protocol object that reports its events back here. SwitchMode sends the switch request, drops
 * the connection, waits, then looks the module up by its key on each try and reopens it only once
 * it shows up in the other mode. Version answers are counted in versionAnswers, raised inside
 * versionSignal's Publish, which is the signal WaitFor waits on. Every event also goes on to sink.
 */
#include "provision/FollowedModule.h"

#include <cerrno>
#include <cstring>

#include "hid/HIDDevices.h"

namespace {
constexpr int kCommandInterface = 0;

const char* ModeName(bool flasher) { return flasher ? "flasher" : "normal"; }
}  // namespace

FollowedModule::FollowedModule(ModuleBus& bus, Clock& clock, std::string key, HIDGraphics* sink)
    : bus(bus), clock(clock), key(std::move(key)), sink(sink) {}

FollowedModule::~FollowedModule() { Release(); }

bool FollowedModule::Open(const HidInterfaceInfo& module, std::string* why) {
  // Release comes first so that an old protocol object never stays bound to a channel that this
  // call replaces.
  Release();
  path = module.path;
  // Opened once on its own first: the channel would hide why it cannot be.
  int error = 0;
  if (!bus.Backend().Open(module.path, &error)) {
    *why = "cannot open " + module.path + ": " + std::strerror(error);
    // Only permission errors get the packaging hint. Any other errno stands with its strerror text
    // alone.
    if (error == EACCES || error == EPERM) *why += " (the udev rule packaging/70-vorlix4x20.rules grants access)";
    return false;
  }
  channel = HIDDevices(bus.Backend(), clock).CreateChannel(std::make_unique<HIDDescriptor>(module));
  protocol = std::make_unique<HIDVorlix4x20>(kCommandInterface, channel.get(), kSwitchTimeout, clock);
  // Registered before any answer is awaited, so that EVENT_VERSION reaches OnDeviceEvent and the
  // version counter.
  protocol->SetEventSink(this);
  // When this check fails, the channel and the protocol object stay held until the next Release or
  // the destructor.
  if (!protocol->LastWriteOk()) {
    *why = "the module at " + module.path + " does not take requests";
    return false;
  }
  return true;
}

void FollowedModule::Release() {
  // The protocol object holds the raw channel pointer it was built with, so it must go before the
  // channel does.
  protocol.reset();
  channel.reset();
}

bool FollowedModule::SwitchMode(std::string* why) {
  if (!protocol) {
    *why = "not connected";
    return false;
  }
  // Read before the switch, because Release clears the protocol object that knows the current
  // mode.
  const bool wanted = !protocol->IsFlasherMode();
  protocol->SwitchMode();
  Release();
  clock.Sleep(kRestartSleep);
  bool cameBackUnchanged = false;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (attempt > 0) clock.Sleep(kRetrySleep);
    // A lookup gives nothing when the module is absent or when two modules claim the key. Both
    // cases use up a try.
    std::optional<HidInterfaceInfo> module = bus.Find(key);
    if (!module) continue;
    // Still (or again) in the old mode: it has not switched yet, or it will not.
    cameBackUnchanged = ModuleBus::IsFlasher(*module) != wanted;
    if (cameBackUnchanged) continue;
    // A failed Open leaves its reason in why while the loop keeps trying. When every try fails,
    // that last reason is what stands.
    if (Open(*module, why)) return true;
  }
  // Reflects only the last try that found the module.
  if (cameBackUnchanged) {
    *why = std::string("came back in ") + ModeName(!wanted) + " mode";
    // A module asked to go to normal mode that is back in flasher mode has no firmware to start.
    if (!wanted) *why += ": it holds no working firmware";
  } else if (why->empty()) {
    *why = std::string("did not come back in ") + ModeName(wanted) + " mode at port " + key;
  }
  // An Open that failed on a later check may still hold a channel, so it is dropped here.
  Release();
  return false;
}

bool FollowedModule::WaitForVersion() {
  if (!protocol) return false;
  // Any version answer counts, including one that came before this call. A major of -1 means that
  // none has come yet.
  return clock.WaitFor(versionSignal, [this] { return protocol->VersionMajor() != -1; }, kVersionWait);
}

bool FollowedModule::AskVersion() {
  for (int attempt = 0; protocol && attempt < kQueryTries; ++attempt) {
    // The counter is taken before the request, so only an answer arriving after it ends the wait.
    // The version fields alone cannot tell a fresh answer from an old one.
    const uint64_t before = versionAnswers.load(std::memory_order_acquire);
    protocol->RequestVersion();
    if (clock.WaitFor(
            versionSignal, [&] { return versionAnswers.load(std::memory_order_acquire) != before; }, kVersionWait)) {
      return true;
    }
  }
  return false;
}

bool FollowedModule::AskSplashSizes(const std::function<bool(uint16_t maximum, uint16_t stored)>& accept) {
  for (int attempt = 0; protocol && attempt < kQueryTries; ++attempt) {
    // The sizes are read right after the request, with no wait here. An answer that is not yet in
    // is left to the next try.
    protocol->RequestMaxStxSize();
    if (accept(protocol->MaxStxSize(), protocol->StxSize())) return true;
  }
  return false;
}

void FollowedModule::OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) {
  if (code == EVENT_VERSION) versionSignal.Publish([this] { versionAnswers.fetch_add(1, std::memory_order_acq_rel); });
  if (sink) sink->OnDeviceEvent(quiet, code, param1, param2);
}
