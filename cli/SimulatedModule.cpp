/*
 * Builds count virtual modules on one emulator backend and puts a fault-trigger backend in front
 * of it, which is what Backend() hands out. Faults of kind flasher only choose a module's starting
 * mode; the others are added once the trigger backend exists. Late modules start unplugged, and a
 * thread plugs them in after kLateArrival. Only the first module is loaded from and saved to the
 * state file.
 */
#include "cli/SimulatedModule.h"

#include <filesystem>

#include "protocol/Reports.h"
#include "support/FileAccess.h"

namespace {
// The unplug fault strikes at this flash write of the module's firmware update.
constexpr int kUnplugAtWrite = 3;
}  // namespace

SimulatedModule::SimulatedModule(Clock& clock, bool flasher, std::string statePath, int count,
                                 const std::vector<std::string>& faults, ModuleProfile profile)
    : statePath(std::move(statePath)), clock(clock), backend(std::make_unique<EmulatorBackend>()) {
  std::vector<bool> startsInFlasher(static_cast<size_t>(count), flasher);
  for (const std::string& fault : faults) {
    // The kind is the text after the first ':', and std::stoul reads the leading module number and
    // stops at that ':', so "2:flasher" marks index 1.
    if (fault.substr(fault.find(':') + 1) == "flasher") startsInFlasher[std::stoul(fault) - 1] = true;
  }
  for (int i = 0; i < count; ++i) {
    modules.push_back(std::make_unique<ModuleEmulator>(
        clock, startsInFlasher[static_cast<size_t>(i)] ? ModuleEmulator::Mode::Flasher : ModuleEmulator::Mode::Normal,
        profile));
    backend->Attach(*modules.back());
  }
  triggers = std::make_unique<ReportTriggerBackend>(*backend);
  // This runs after triggers exists, since AddFault registers unplug and eeprom faults on it; the
  // flasher kind matches none of its branches.
  for (const std::string& fault : faults) AddFault(std::stoi(fault) - 1, fault.substr(fault.find(':') + 1));
  if (!late.empty()) {
    arrivals = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex);
      // The thread returns without plugging anything when the destructor sets ended within
      // kLateArrival.
      if (ending.wait_for(lock, kLateArrival, [this] { return ended; })) return;
      for (ModuleEmulator* module : late) module->Plug();
    });
  }
}

SimulatedModule::~SimulatedModule() {
  {
    std::lock_guard<std::mutex> guard(mutex);
    ended = true;
  }
  ending.notify_all();
  if (arrivals.joinable()) arrivals.join();
}

void SimulatedModule::AddFault(int index, const std::string& kind) {
  ModuleEmulator& module = *modules[static_cast<size_t>(index)];
  const std::string paths = "virtual:" + std::to_string(index) + ":";
  if (kind == "unplug") {
    triggers->UnplugAt(paths, XXXX_REPORT_WRITE_MEMORY, kUnplugAtWrite, module);
  } else if (kind == "eeprom") {
    triggers->KeepEepromAt(paths, 1, module);
  } else if (kind == "late") {
    module.Unplug();
    late.push_back(&module);
  }
}

bool SimulatedModule::Load(std::string* problem) {
  std::error_code error;
  // With no path, or no file yet, the module stays fresh, and that counts as success.
  if (statePath.empty() || !std::filesystem::exists(FileAccess::PathOf(statePath), error))
    return true;
  return Module().LoadState(statePath, problem);
}

bool SimulatedModule::Save(std::string* problem) const {
  return statePath.empty() || modules.front()->SaveState(statePath, problem);
}
