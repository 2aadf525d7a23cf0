#include "cli/SimulatedModule.h"

#include <filesystem>

namespace {
// The virtual module answers at once, so a wait that sees nothing for this long in real
// time will see nothing at all and its timeout may pass at once. Generous, so that a busy
// machine does not turn a late reply into a timeout.
constexpr std::chrono::milliseconds kRealGrace{2000};
}  // namespace

SimulatedModule::SimulatedModule(bool flasher, std::string statePath, ModuleProfile profile)
    : statePath(std::move(statePath)),
      clock(kRealGrace),
      module(std::make_unique<ModuleEmulator>(clock, flasher ? ModuleEmulator::Mode::Flasher
                                                             : ModuleEmulator::Mode::Normal,
                                                     std::move(profile))),
      backend(std::make_unique<EmulatorBackend>(*module)) {}

SimulatedModule::~SimulatedModule() = default;

bool SimulatedModule::Load() {
  std::error_code error;
  if (statePath.empty() || !std::filesystem::exists(statePath, error)) return true;
  return module->LoadState(statePath);
}

bool SimulatedModule::Save() const { return statePath.empty() || module->SaveState(statePath); }
