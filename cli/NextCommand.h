#pragma once

#include <string>

#include "cli/CliRequest.h"

// The command a message tells the user to run next, written with the global options that
// chose this run's module (--simulate, --sim-state, --sim-profile, --sim-mode,
// --sim-modules, --path), so that it reaches the same module when pasted:
// "vorlix4x20-cli --simulate --sim-state m.state mode normal". Options that do not choose
// the module (--trace, -q, --no-verify, --sim-fault) stay out. Every hint of the command
// line goes through here.
class NextCommand {
 public:
  enum class Path { Keep, Drop };

  // The program, the module-choosing options and `command` ("mode normal", "firmware write
  // FILE"). `command` is taken as written: quote its own arguments with Quoted.
  // Path::Drop leaves out --path, for a command about every module ("list") or for a
  // caller that adds each module's own.
  static std::string For(const CliRequest& request, const std::string& command,
                         Path path = Path::Keep);
  // The program and those options alone, for a hint completed further down.
  static std::string Program(const CliRequest& request, Path path = Path::Keep);
  // `argument` as one word for a shell: as it is when it needs no quoting, else in double
  // quotes (which a POSIX shell and the Windows console both read).
  static std::string Quoted(const std::string& argument);
};
