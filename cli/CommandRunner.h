#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliRequest.h"
#include "cli/Console.h"

class Clock;
class HidBackend;
class ModuleEmulator;

// The whole program behind main: parses the arguments, prints help or usage errors, and
// runs the command against a real module (hidapi), the virtual module (--simulate) or
// files alone. Returns the exit status.
class CommandRunner {
 public:
  // progressOnTerminal: draw the progress bar on err when it is a terminal.
  CommandRunner(FILE* out, FILE* err, bool progressOnTerminal = true);

  int Main(const std::vector<std::string>& arguments);
  int Run(const CliRequest& request);

 private:
  int RunTraced(const CliRequest& request);
  int RunSimulated(const CliRequest& request);
  // simulated: the virtual module behind the backend, if it is one.
  int RunOnModule(const CliRequest& request, HidBackend& backend, Clock& clock, ModuleEmulator* simulated = nullptr);

  Console console;
  bool progressOnTerminal;
};
