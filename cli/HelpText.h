#pragma once

#include <string>

// The help texts, built from the command table.
class HelpText {
 public:
  static constexpr const char* kProgram = "vorlix4x20-cli";
  // "vorlix4x20-cli 1.0": the project's version, set by the build.
  static std::string Version();

  // The program's help: options, commands, number forms, exit status.
  static std::string Program();
  // Help for a command ("flash read") or a group of commands ("flash"); the program's help
  // for an empty or unknown topic.
  static std::string Topic(const std::string& topic);
  // Two lines for standard error after a usage error: the message and where help is.
  static std::string UsageError(const std::string& message, const std::string& topic);

  // The parts of the program's help that its manual page shows too.
  static std::string Description();
  static std::string NumberForms();
  static std::string ExitStatus();
};
