#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliRequest.h"
#include "cli/Console.h"

class Clock;
class HidBackend;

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
  int RunSimulated(const CliRequest& request);
  int RunOnModule(const CliRequest& request, HidBackend& backend, Clock& clock);

  Console console;
  bool progressOnTerminal;
};
