/*
 * Starts a build program with posix_spawn, its standard input from /dev/null and its output and
 * error truncated into the Setup's files, under the test's environment less the named variables.
 * The pid in Platform is the only handle: zero means the spawn failed, and each signal and wait
 * call checks it and the ended flag first. Ended and Wait reap the child with waitpid and keep its
 * status, so a reaped pid is never signalled again; the destructor terminates and waits for a
 * child still running.
 */
#include "tests/common/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

extern char** environ;

struct ChildProcess::Platform {
  pid_t pid = 0;
};

std::string ChildProcess::Beside(const std::string& name) {
  // The test program's own path, read from the /proc/self/exe link.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const Setup& setup)
    : platform(std::make_unique<Platform>()) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> env;
  for (char** entry = environ; *entry; ++entry) {
    // The name is the text before the first '='; an entry without one counts whole as its name.
    const std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
    if (std::find(setup.without.begin(), setup.without.end(), name) == setup.without.end()) {
      // Pointers into environ itself, not copies, used only by the spawn call below.
      env.push_back(*entry);
    }
  }
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // No one to ask, as in a script, even when the tests run on a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, setup.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, setup.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // posix_spawn takes the program's path as given, with no PATH search.
  if (posix_spawn(&platform->pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) !=
      0) {
    // Reset so that Started is false and every later call does nothing.
    platform->pid = 0;
  }
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  if (!Started() || ended) return;
  Terminate();
  Wait();
}

bool ChildProcess::Started() const { return platform->pid > 0; }

long ChildProcess::Id() const { return platform->pid; }

void ChildProcess::Interrupt() {
  if (Started() && !ended) kill(platform->pid, SIGINT);
}

void ChildProcess::Terminate() {
  if (Started() && !ended) kill(platform->pid, SIGTERM);
}

void ChildProcess::Kill() {
  if (Started() && !ended) kill(platform->pid, SIGKILL);
}

namespace {

int StatusOf(int wstatus) {
  // A normal exit keeps its code, exit(3) gives 3; a signal adds 128, so SIGKILL (9) gives 137.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace

bool ChildProcess::Ended() {
  if (!Started() || ended) return true;
  int wstatus = 0;
  // Zero while it still runs, or -1 on error; either leaves ended false.
  if (waitpid(platform->pid, &wstatus, WNOHANG) != platform->pid) return false;
  status = StatusOf(wstatus);
  ended = true;
  return true;
}

int ChildProcess::Wait() {
  if (!Started() || ended) return status;
  int wstatus = 0;
  waitpid(platform->pid, &wstatus, 0);
  status = StatusOf(wstatus);
  ended = true;
  return status;
}
