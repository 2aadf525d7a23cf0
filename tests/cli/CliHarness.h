#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/Console.h"
#include "tests/cli/CliProcess.h"
#include "tests/common/ProgramWords.h"

// What one run of the real program gave.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// build/bin/vorlix4x20-cli, beside the test program.
std::string ProgramPath();

// Runs build/bin/vorlix4x20-cli (beside the test program) in the working folder with the
// given arguments, standard output and error captured separately.
CliRun RunCli(const std::vector<std::string>& arguments);
// The same in two halves, for a test that acts while the program runs (a Ctrl-C, say).
// apart: see CliProcess.
std::unique_ptr<CliProcess> StartCli(const std::vector<std::string>& arguments, bool apart = false);
CliRun FinishCli(CliProcess& process);

// Writes bytes from address on as an Intel HEX file, recordLength bytes per record.
void WriteHexRecords(const std::string& name, uint32_t address, const std::vector<uint8_t>& bytes,
                     uint32_t recordLength = 32);

// Arguments that put a run on the virtual module kept in "module.state".
std::vector<std::string> Simulated(std::vector<std::string> command);

// While one lives, the programs a test starts run the virtual module on a fake clock
// (SimulationClock) rather than in real time: for a test whose point is not the module's
// timing and that would otherwise wait seconds for a strict module's latency, many modules'
// updates or the self-test's pauses.
class FakeModuleClock {
 public:
  FakeModuleClock();
  ~FakeModuleClock();
  FakeModuleClock(const FakeModuleClock&) = delete;
  FakeModuleClock& operator=(const FakeModuleClock&) = delete;
};

// A Console whose two streams are kept in temporary files.
class CapturedConsole {
 public:
  CapturedConsole();
  ~CapturedConsole();
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  const Console& Get() const { return console; }
  std::string Out();
  std::string Err();

 private:
  FILE* out;
  FILE* err;
  Console console;
};
