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

  // A display row for a terminal: custom characters as \0..\7, a backslash doubled,
  // other codes outside printable ASCII as \xNN.
  static std::string ShowRow(const std::string& row);

 private:
  int Compare(const CliRequest& request);
  int SplashShow(const std::string& fileName);
  int SplashHeader(const std::string& fileName);

  const Console& console;
};
