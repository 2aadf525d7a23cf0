/*
 * Connects to one module's command interface and keeps it open. Connect enumerates modules,
 * narrows them by path and, during a reconnect, by others, then opens the only candidate left.
 * Open makes the channel, then the protocol on it, and registers this object as the protocol's
 * event sink. OnDeviceEvent wakes WaitForVersion and forwards each event to sink.
 * SwitchModeAndReconnect records the other modules' paths, switches, then calls Connect until the
 * connection works.
 */
#include "cli/ModuleConnection.h"

#include <algorithm>
#include <cstdio>

#include "hid/ModuleIdentity.h"
#include "support/HList.h"

namespace {
constexpr int kCommandInterface = 0;
}  // namespace

ModuleConnection::ModuleConnection(HidBackend& backend, Clock& clock, std::string path, HIDGraphics* sink)
    : backend(backend), clock(clock), path(std::move(path)), sink(sink), devices(backend, clock) {}

ModuleConnection::~ModuleConnection() { Release(); }

// Enumerate fills the list with heap descriptors; each one is copied out and deleted here.
std::vector<HidInterfaceInfo> ModuleConnection::Modules() {
  HList<HIDDescriptor> found;
  devices.Enumerate(kCommandInterface, found, MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT,
                    MODULE_VENDOR_ID);
  std::vector<HidInterfaceInfo> modules;
  found.Rewind();
  while (HIDDescriptor* descriptor = found.Next()) {
    modules.push_back(descriptor->Info());
    delete descriptor;
  }
  return modules;
}

ModuleConnection::Search ModuleConnection::Connect() {
  candidates = Modules();
  // During a reconnect a missing path keeps every candidate for the filter below. For example,
  // with A switched and B in others, A returning as C leaves {B, C}, then {C}.
  if (!path.empty()) {
    auto chosen = std::find_if(candidates.begin(), candidates.end(),
                               [&](const HidInterfaceInfo& m) { return m.path == path; });
    if (chosen != candidates.end()) {
      candidates = {*chosen};
    } else if (!others) {
      candidates.clear();
    }
  }
  if (others) {
    // The module that was switched may come back under another path; the others keep theirs.
    std::erase_if(candidates, [&](const HidInterfaceInfo& m) { return others->count(m.path) != 0; });
  }
  if (candidates.size() > 1) return Search::Several;
  // Permission is checked only when nothing was found.
  if (candidates.empty()) return LackedPermission() ? Search::NoPermission : Search::NotFound;
  Open(candidates.front());
  return Search::Found;
}

void ModuleConnection::Open(const HidInterfaceInfo& module) {
  // Release deletes the protocol before the channel whose pointer it holds.
  Release();
  channel = devices.CreateChannel(std::make_unique<HIDDescriptor>(module));
  protocol = std::make_unique<HIDVorlix4x20>(kCommandInterface, channel.get(), kSwitchTimeout, clock);
  protocol->SetEventSink(this);
}

void ModuleConnection::Release() {
  protocol.reset();
  channel.reset();
}

bool ModuleConnection::WaitForVersion() {
  if (!protocol) return false;
  // Returns as soon as VersionMajor is no longer -1, which OnDeviceEvent signals, or false after
  // kVersionWait.
  return clock.WaitFor(versionSignal, [this] { return protocol->VersionMajor() != -1; }, kVersionWait);
}

bool ModuleConnection::SwitchModeAndReconnect(const std::function<void(const std::string&)>& announce) {
  if (!protocol) return false;
  std::set<std::string> otherPaths;
  // These paths must be read before the switch, while the module still has its old path.
  for (const HidInterfaceInfo& module : Modules()) {
    if (module.path != channel->Descriptor().DevicePath()) otherPaths.insert(module.path);
  }
  protocol->SwitchMode();
  Release();
  // This is set after Release, and each Connect below filters by it.
  others = std::move(otherPaths);
  clock.Sleep(kRestartSleep);
  for (int attempt = 0; attempt < kSilentAttempts; ++attempt) {
    char title[32];
    std::snprintf(title, sizeof title, "Reconnecting %d ...", attempt);
    announce(title);
    Release();
    Connect();
    if (Working()) break;
    clock.Sleep(kRetrySleep);
  }
  if (!Working()) {
    announce("Reconnecting FINAL ...");
    Release();
    Connect();
  }
  // Cleared so that later Connect calls filter nothing.
  others.reset();
  return Working();
}

void ModuleConnection::OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) {
  if (code == EVENT_VERSION) versionSignal.Notify();
  if (sink) sink->OnDeviceEvent(quiet, code, param1, param2);
}
