#include "tests/cli/CliHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "protocol/HexRecordWriter.h"
#include "tests/common/WrittenText.h"

std::string ProgramPath() { return CliProcess::Program(); }

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

// On Windows the program's standard streams are text streams, which end lines with "\r\n".
std::string ProgramText(const std::string& path) {
  std::string text = Slurp(path);
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

CliRun RunCli(const std::vector<std::string>& arguments) {
  CliProcess process(arguments);
  return FinishCli(process);
}

std::unique_ptr<CliProcess> StartCli(const std::vector<std::string>& arguments, bool apart) {
  auto process = std::make_unique<CliProcess>(arguments, ".cli-out", ".cli-err", apart);
  if (!process->Started()) throw std::runtime_error("cannot start " + CliProcess::Program());
  return process;
}

CliRun FinishCli(CliProcess& process) {
  if (!process.Started()) throw std::runtime_error("cannot start " + CliProcess::Program());
  CliRun run;
  run.status = process.Wait();
  run.out = ProgramText(".cli-out");
  run.err = ProgramText(".cli-err");
  std::filesystem::remove(".cli-out");
  std::filesystem::remove(".cli-err");
  return run;
}

void WriteHexRecords(const std::string& name, uint32_t address, const std::vector<uint8_t>& bytes,
                     uint32_t recordLength) {
  HexRecordWriter writer;
  ASSERT_TRUE(writer.Create(name));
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

CapturedConsole::CapturedConsole() : out(std::tmpfile()), err(std::tmpfile()), console(out, err) {}

CapturedConsole::~CapturedConsole() {
  std::fclose(out);
  std::fclose(err);
}

std::string CapturedConsole::Out() { return WrittenText(out); }

std::string CapturedConsole::Err() { return WrittenText(err); }
