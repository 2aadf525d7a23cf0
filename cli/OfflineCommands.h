#pragma once

#include "cli/CliRequest.h"
#include "cli/Console.h"

class ModuleEmulator;

// The commands that need no module: compare, splash show, splash header, and sim show,
// which reads the virtual module without connecting to it.
class OfflineCommands {
 public:
  explicit OfflineCommands(const Console& console) : console(console) {}

  // Exit status of the command.
  int Run(const CliRequest& request);
  int SimShow(const ModuleEmulator& module);

  // A display row for a terminal, each code as the character the display draws (UTF-8):
  // custom characters (0..15) as \0..\7, code 5C (a backslash in typed text) doubled.
  static std::string ShowRow(const std::string& row);

 private:
  int Compare(const CliRequest& request);
  int SplashShow(const std::string& fileName);
  // Writes the C header to output, or to SplashContent.h when it is empty.
  int SplashHeader(const std::string& fileName, const std::string& output);

  const Console& console;
};
