/*
 * Builds the named module profiles. Friendly is the struct's defaults; strict changes reporting,
 * latency, error, exit, echo, flash-end and restart behaviour; slow is strict plus 20 ms of real
 * time for each memory write.
 */
#include "emulator/ModuleProfile.h"

ModuleProfile ModuleProfile::Friendly() { return ModuleProfile{}; }

ModuleProfile ModuleProfile::Strict() {
  ModuleProfile p;
  p.name = "strict";
  p.shortReports = true;
  p.minLatency = Clock::Duration(1);
  p.maxLatency = Clock::Duration(3);
  p.lateQueryEvery = 4;
  p.ignoreUnknown = true;
  p.unansweredExitEvery = 2;
  p.echoFromMemory = true;
  p.flashEnd = 0x6000;
  p.blankFirmwareKeepsFlasher = true;
  p.restartTime = Clock::Duration(1500);
  p.firstVersionUnanswered = true;
  return p;
}

ModuleProfile ModuleProfile::Slow() {
  ModuleProfile p = Strict();
  p.name = "slow";
  p.realWriteTime = Clock::Duration(20);
  return p;
}

std::optional<ModuleProfile> ModuleProfile::Named(const std::string& name) {
  if (name == "friendly") return Friendly();
  if (name == "strict") return Strict();
  if (name == "slow") return Slow();
  // Any other name, including a differently cased one, gives no profile.
  return std::nullopt;
}
