#pragma once

#include <string>

// The bash completion of the command line, written from its command and option tables:
// command words, the options (with their values where the table lists them), and file
// names where a command takes a file.
class BashCompletion {
 public:
  static std::string Cli();
};
