/*
 * Starts the command line with posix_spawn, with standard input on /dev/null and the two output
 * streams opened by path in the child. The pid kept in Platform decides Started. Wait reaps the
 * child once and caches its status. The destructor sends SIGTERM and reaps any child still
 * running.
 */
#include "tests/cli/CliProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

// Passed to posix_spawn, so the child sees the test's environment, including the fake clock
// variable.
extern char** environ;

struct CliProcess::Platform {
  pid_t pid = 0;
};

// Resolves the test program's own path, so the command line is found beside it.
std::string CliProcess::Program() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vorlix4x20-cli")
      .string();
}

CliProcess::CliProcess(const std::vector<std::string>& arguments, const std::string& outFile,
                       const std::string& errFile, bool /*apart*/)
    : platform(std::make_unique<Platform>()) {
  const std::string program = Program();
  // The pointers borrow from program and arguments, which outlive the spawn call; argv[0] is the
  // path and the list ends in null.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // No one to ask, as in a script, even when the tests run on a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Opened by path in the child, so a FIFO, /dev/full or /proc/self/fd/N receives the output in
  // place.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (posix_spawn(&platform->pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    // A pid of 0 makes Started false, and FinishCli throws.
    platform->pid = 0;
  }
  posix_spawn_file_actions_destroy(&actions);
}

CliProcess::~CliProcess() {
  if (!Started() || ended) return;
  Terminate();
  Wait();
}

bool CliProcess::Started() const { return platform->pid > 0; }

void CliProcess::Interrupt() {
  if (Started() && !ended) kill(platform->pid, SIGINT);
}

void CliProcess::Terminate() {
  if (Started() && !ended) kill(platform->pid, SIGTERM);
}

int CliProcess::Wait() {
  if (!Started() || ended) return status;
  int wstatus = 0;
  waitpid(platform->pid, &wstatus, 0);
  // A death by signal becomes 128 plus the signal, so an unhandled SIGPIPE reads as 128 + SIGPIPE,
  // the way shells report it.
  status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  ended = true;
  return status;
}
