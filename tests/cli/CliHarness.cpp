#include "tests/cli/CliHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "protocol/HexRecordWriter.h"

extern char** environ;

std::string ProgramPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorlix4x20-cli").string();
}

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& arguments) { return FinishCli(StartCli(arguments)); }

pid_t StartCli(const std::vector<std::string>& arguments) {
  const std::string program = ProgramPath();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, ".cli-out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, ".cli-err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  return pid;
}

CliRun FinishCli(pid_t pid) {
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);

  CliRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = Slurp(".cli-out");
  run.err = Slurp(".cli-err");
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

CapturedConsole::CapturedConsole()
    : out(open_memstream(&outBuffer, &outSize)), err(open_memstream(&errBuffer, &errSize)), console(out, err) {}

CapturedConsole::~CapturedConsole() {
  std::fclose(out);
  std::fclose(err);
  std::free(outBuffer);
  std::free(errBuffer);
}

std::string CapturedConsole::Out() {
  std::fflush(out);
  return std::string(outBuffer, outSize);
}

std::string CapturedConsole::Err() {
  std::fflush(err);
  return std::string(errBuffer, errSize);
}
