/*
 * Starts the built command line as a child process, waits for it, and collects its exit status and
 * two output files into a CliRun. StartCli and FinishCli split this into two halves so a test can
 * act between them; RunCli does both at once. Other helpers write Intel HEX test files, build the
 * simulation arguments, switch child programs to a fake clock for as long as a FakeModuleClock
 * lives, and capture a Console in temporary files.
 */
#include "tests/cli/CliHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cli/SimulationClock.h"
#include "protocol/HexRecordWriter.h"
#include "tests/common/ProgramWords.h"
#include "tests/common/WrittenText.h"

std::string ProgramPath() { return CliProcess::Program(); }

// Writes to the default ".cli-out" and ".cli-err" files, which FinishCli then reads.
CliRun RunCli(const std::vector<std::string>& arguments) {
  CliProcess process(arguments);
  return FinishCli(process);
}

// Fails here rather than in FinishCli, so a test never acts on a program that did not start.
std::unique_ptr<CliProcess> StartCli(const std::vector<std::string>& arguments, bool apart) {
  auto process = std::make_unique<CliProcess>(arguments, ".cli-out", ".cli-err", apart);
  if (!process->Started()) throw std::runtime_error("cannot start " + CliProcess::Program());
  return process;
}

CliRun FinishCli(CliProcess& process) {
  if (!process.Started()) throw std::runtime_error("cannot start " + CliProcess::Program());
  CliRun run;
  // The output is read only after the process has ended, so every write is in the files.
  run.status = process.Wait();
  run.out = ProgramWords(".cli-out");
  run.err = ProgramWords(".cli-err");
  // Removing the files leaves the working folder clean for the next run.
  std::filesystem::remove(".cli-out");
  std::filesystem::remove(".cli-err");
  return run;
}

void WriteHexRecords(const std::string& name, uint32_t address, const std::vector<uint8_t>& bytes,
                     uint32_t recordLength) {
  HexRecordWriter writer;
  ASSERT_TRUE(writer.Create(name));
  // recordLength must be above zero, because at zero the offset never advances; 0x45 bytes at 32 a
  // record give records of 32, 32 and 5.
  for (size_t offset = 0; offset < bytes.size(); offset += recordLength) {
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(recordLength, bytes.size() - offset));
    writer.WriteData(address + static_cast<uint32_t>(offset), bytes.data() + offset, count);
  }
  ASSERT_TRUE(writer.Finish());
}

std::vector<std::string> Simulated(std::vector<std::string> command) {
  std::vector<std::string> arguments = {"--simulate", "--sim-state", "module.state"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  return arguments;
}

// Set in the test's own environment, so every program started afterwards inherits it.
FakeModuleClock::FakeModuleClock() {
#ifdef _WIN32
  _putenv_s(SimulationClock::kVariable, SimulationClock::kManual);
#else
  setenv(SimulationClock::kVariable, SimulationClock::kManual, 1);
#endif
}

FakeModuleClock::~FakeModuleClock() {
#ifdef _WIN32
  // An empty value removes the variable on Windows, matching unsetenv.
  _putenv_s(SimulationClock::kVariable, "");
#else
  unsetenv(SimulationClock::kVariable);
#endif
}

// out and err are declared before console, so both are open before console receives them.
CapturedConsole::CapturedConsole() : out(std::tmpfile()), err(std::tmpfile()), console(out, err) {}

// A tmpfile stream deletes its file when closed.
CapturedConsole::~CapturedConsole() {
  std::fclose(out);
  std::fclose(err);
}

std::string CapturedConsole::Out() { return WrittenText(out); }

std::string CapturedConsole::Err() { return WrittenText(err); }
