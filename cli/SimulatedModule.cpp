#include "cli/SimulatedModule.h"

#include <filesystem>

namespace {
// Replies of the virtual module are immediate; a wait that sees nothing for this long in
// real time will see nothing at all, so its timeout may pass at once.
constexpr std::chrono::milliseconds kRealGrace{250};
}  // namespace

SimulatedModule::SimulatedModule(bool flasher, std::string statePath)
    : statePath(std::move(statePath)),
      clock(kRealGrace),
      module(std::make_unique<ModuleEmulator>(clock, flasher ? ModuleEmulator::Mode::Flasher
                                                             : ModuleEmulator::Mode::Normal)),
      backend(std::make_unique<EmulatorBackend>(*module)) {}

SimulatedModule::~SimulatedModule() = default;

bool SimulatedModule::Load() {
  std::error_code error;
  if (statePath.empty() || !std::filesystem::exists(statePath, error)) return true;
  return module->LoadState(statePath);
}

bool SimulatedModule::Save() const { return statePath.empty() || module->SaveState(statePath); }
