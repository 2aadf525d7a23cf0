#pragma once

#include <memory>
#include <string>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "support/ManualClock.h"

// The virtual module behind --simulate, with its clock and its HID backend. It lives on a
// manual clock: the mode switch's 6 s and 2 s sleeps pass at once and take the module's
// restart delay with them, so a simulated switch costs no real time.
class SimulatedModule {
 public:
  // statePath empty: a fresh module for this run only.
  SimulatedModule(bool flasher, std::string statePath, ModuleProfile profile = ModuleProfile::Friendly());
  ~SimulatedModule();
  SimulatedModule(const SimulatedModule&) = delete;
  SimulatedModule& operator=(const SimulatedModule&) = delete;

  // Loads the state file when there is one. False when it exists but cannot be read.
  bool Load();
  // Saves to the state file, if one was given. False when it cannot be written.
  bool Save() const;

  const std::string& StatePath() const { return statePath; }
  ModuleEmulator& Module() { return *module; }
  HidBackend& Backend() { return *backend; }
  Clock& ModuleClock() { return clock; }

 private:
  std::string statePath;
  ManualClock clock;
  std::unique_ptr<ModuleEmulator> module;
  std::unique_ptr<EmulatorBackend> backend;
};
