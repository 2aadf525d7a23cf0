/*
 * Starts a client program with posix_spawnp, with standard input read from /dev/null and standard
 * output and error appended to a log file. The destructor sends SIGTERM and then waits for the
 * child to exit. Running polls the child without blocking, and Available searches PATH for an
 * executable.
 */
#include "tests/server/ClientProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

extern char** environ;

ClientProgram::ClientProgram(const std::vector<std::string>& arguments, const std::string& logFile) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  // This runs after the log file is opened on descriptor 1, so error output is appended to the
  // same file.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // posix_spawnp looks up argv[0] on PATH; if it fails, pid is set back to -1, so Started returns
  // false and the destructor does nothing.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ClientProgram::~ClientProgram() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool ClientProgram::Running() {
  if (pid <= 0) return false;
  int status = 0;
  // waitpid with WNOHANG returns 0 while the child runs; any other result clears pid, so the
  // destructor neither signals nor waits again.
  if (waitpid(pid, &status, WNOHANG) == 0) return true;
  pid = -1;
  return false;
}

bool ClientProgram::Available(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}
