#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliRequest.h"
#include "cli/Console.h"

class Clock;
class HidBackend;
class OperationStop;
class ModuleEmulator;

// The whole program behind main: parses the arguments, prints help or usage errors, and
// runs the command against a real module (hidapi), the virtual module (--simulate) or
// files alone. Returns the exit status.
class CommandRunner {
 public:
  // progressOnTerminal: draw the progress bar on err when it is a terminal.
  CommandRunner(FILE* out, FILE* err, bool progressOnTerminal = true);
  ~CommandRunner();

  int Main(const std::vector<std::string>& arguments);
  int Run(const CliRequest& request);
  // The program's last step, as the GNU tools end: closes out and err and returns the exit
  // status, which is kExitFailed (unless it already says a failure) when a write or the
  // close of out failed ("vorlix4x20-cli: write error: No space left on device" on err) or
  // one of err did: a result that did not reach its reader is no success.
  int Close(int status);

 private:
  int RunTraced(const CliRequest& request);
  int RunSimulated(const CliRequest& request);
  // simulated: the virtual module behind the backend, if it is one.
  int RunOnModule(const CliRequest& request, HidBackend& backend, Clock& clock, ModuleEmulator* simulated = nullptr);

  Console console;
  bool progressOnTerminal;
  // For the commands that erase, write or read a memory: Ctrl-C does not cut them off.
  std::unique_ptr<OperationStop> stop;
};
