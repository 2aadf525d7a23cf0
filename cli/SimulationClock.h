#pragma once

#include <memory>

#include "emulator/ModuleProfile.h"
#include "support/Clock.h"
#include "support/ManualClock.h"

// The clock of a run on the virtual module: real time, so that a profile's latency and
// restart take what they take on hardware and in the window. A test of the program that
// has it wait in vain on purpose may ask for a fake clock through the environment
// (kVariable=manual): time then moves only while the program waits, and a wait that nothing
// ends within a moment of real time jumps to its deadline.
class SimulationClock {
 public:
  static constexpr const char* kVariable = "VORLIX_SIM_CLOCK";
  static constexpr const char* kManual = "manual";

  explicit SimulationClock(const ModuleProfile& profile);

  Clock& Get() { return fake ? static_cast<Clock&>(*fake) : Clock::Real(); }

 private:
  std::unique_ptr<ManualClock> fake;
};
