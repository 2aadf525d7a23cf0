#pragma once

#include <string>

// Runs a shell command line in the working folder; its standard output and exit status.
struct ShellRun {
  int status = -1;
  std::string out;

  static ShellRun Of(const std::string& command);
  // text in single quotes for the shell
  static std::string Quote(const std::string& text);
};
