#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/CommandSpec.h"
#include "support/Trace.h"

// One parsed command line: the global options and the command with its checked arguments.
struct CliRequest {
  // --- global options ---
  bool simulate = false;
  bool simFlasher = false;  // --sim-mode flasher: a fresh virtual module starts in flasher mode
  std::string simState;     // --sim-state FILE
  std::string simProfile = "friendly";  // --sim-profile strict|friendly
  std::string path;         // --path DEVICE
  bool quiet = false;       // -q: no progress bar
  int32_t traceLevel = kTraceFaults;  // --trace LEVEL; without it real faults only
  bool verify = true;                 // --no-verify: writes are not read back and compared
  int simModules = 1;                 // --sim-modules N: virtual modules on the bus
  std::vector<std::string> simFaults;  // --sim-fault M:KIND, checked

  // --- the command ---
  const CommandSpec* command = nullptr;
  // The FILE arguments, or TEXT, or the target mode, in order.
  std::vector<std::string> texts;
  // Numeric arguments after checking: [FROM, TO] of a range (defaults filled in), the
  // value of lcd leds/backlight/contrast, or INDEX and the eight rows of lcd char.
  std::vector<uint32_t> numbers;
  // splash header, compile, decompile: -o OUT; empty for the command's default.
  std::string output;
  // splash compile: --budget BYTES; 0 for SplashCompiler::kDefaultBudget.
  int32_t budget = 0;
  // splash download: --text.
  bool text = false;
  // compare: END and --dump; without --to every address either file holds data at.
  bool compareEndGiven = false;
  uint32_t compareEnd = 0;
  bool dump = false;
  // selftest: --keys, --write, --yes, --trace-file FILE.
  bool keys = false;
  bool write = false;
  bool yes = false;
  std::string traceFile;
  // provision: --watch and --log FILE.
  bool watch = false;
  std::string logFile;
  // serve: where to listen and how the module's keys are named.
  std::string listenAddress = "127.0.0.1";
  uint16_t listenPort = 13666;
  std::string keyMap;
};
