#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Clock.h"

// What happened to one module in one attempt: the row of the live table and the line of
// the log.
struct ModuleRecord {
  enum class Outcome { Running, Done, Failed, Stopped };
  enum class StepResult { Ok, Skipped, Failed };

  struct Step {
    std::string name;  // "identify", "flasher mode", "firmware", "normal mode", "eeprom", "splash", "check"
    StepResult result = StepResult::Ok;
    std::string message;  // why it failed or was skipped; what was found
    Clock::Duration duration{0};
  };

  struct Version {
    int major = -1;
    int minor = -1;
    bool Known() const { return major >= 0 && minor >= 0; }
  };

  std::string port;  // USB port location, or the path when the port is unknown
  std::string path;  // the command interface's path when the attempt began
  std::string lastPath;  // and when it ended (the module re-enumerates at mode switches)
  int attempt = 1;   // 2 and up: the port's module was plugged in again during the run
  std::string startedAt;  // UTC, ISO 8601

  bool flasherBefore = false;
  bool flasherAfter = false;
  // The firmware's version; unknown while the module is in flasher mode.
  Version versionBefore;
  Version versionAfter;
  // The splash budget and the stored image's bytes (its content length and 3).
  std::optional<int32_t> splashBudget;
  std::optional<uint32_t> splashStored;

  std::vector<Step> steps;
  Outcome outcome = Outcome::Running;
  std::string message;  // the failure's reason, or a note on success

  static const char* OutcomeName(Outcome outcome);
  static const char* ResultName(StepResult result);
};
