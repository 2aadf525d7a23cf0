/*
 * Test helpers for running shell command lines: Of captures a command's standard output and exit
 * status, and Quote wraps text so the shell passes it through as one word.
 */
#include "tests/manual/ShellRun.h"

#include <sys/wait.h>

#include <cstdio>

ShellRun ShellRun::Of(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // popen failed: status keeps -1 and out stays empty.
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  // A command killed by a signal has no exit code, so it also reads as -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string ShellRun::Quote(const std::string& text) {
  std::string quoted = "'";
  // Closes the quote, adds an escaped quote and reopens, so it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
