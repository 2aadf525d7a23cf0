#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/ReportTriggerBackend.h"
#include "support/Clock.h"

// The virtual modules behind --simulate, with their clock and their HID backend: one, or
// (--sim-modules) several on one bus, each with its own memories and port, and each with
// an optional fault (--sim-fault). They run on the clock they are given: real time in the
// program, as a real module takes it (the window's virtual module does the same), so that a
// profile's latency and restart time cost what they cost on hardware.
class SimulatedModule {
 public:
  // A late module is plugged in this long (real time) after the start.
  static constexpr std::chrono::milliseconds kLateArrival{1000};

  // statePath empty: fresh modules for this run only (a state file keeps one module).
  // faults: "M:KIND" as --sim-fault takes them, already checked.
  SimulatedModule(Clock& clock, bool flasher, std::string statePath, int count = 1,
                  const std::vector<std::string>& faults = {},
                  ModuleProfile profile = ModuleProfile::Friendly());
  ~SimulatedModule();
  SimulatedModule(const SimulatedModule&) = delete;
  SimulatedModule& operator=(const SimulatedModule&) = delete;

  // Loads the state file when there is one. False when it exists but cannot be read;
  // *problem says why.
  bool Load(std::string* problem);
  // Saves to the state file, if one was given. False when it cannot be written; *problem
  // says why.
  bool Save(std::string* problem) const;

  const std::string& StatePath() const { return statePath; }
  ModuleEmulator& Module() { return *modules.front(); }
  HidBackend& Backend() { return *triggers; }
  Clock& ModuleClock() { return clock; }

 private:
  void AddFault(int index, const std::string& kind);

  std::string statePath;
  Clock& clock;
  std::vector<std::unique_ptr<ModuleEmulator>> modules;
  std::unique_ptr<EmulatorBackend> backend;
  std::unique_ptr<ReportTriggerBackend> triggers;
  std::vector<ModuleEmulator*> late;
  std::thread arrivals;
  std::mutex mutex;
  std::condition_variable ending;
  bool ended = false;
};
