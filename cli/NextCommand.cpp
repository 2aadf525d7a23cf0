/*
 * Builds the command line that a message suggests. Program adds only those module-choosing options
 * whose values differ from the defaults. For appends the command.
 */
#include "cli/NextCommand.h"

#include <cctype>
#include <string_view>

namespace {

constexpr const char* kProgram = "vorlix4x20-cli";

bool PlainCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("-_./:=,+@%").find(c) != std::string_view::npos;
}

}  // namespace

std::string NextCommand::Quoted(const std::string& argument) {
  // An empty argument is never plain, so it is written as "" and stays one word.
  bool plain = !argument.empty();
  for (char c : argument) plain = plain && PlainCharacter(c);
  if (plain) return argument;
  std::string quoted = "\"";
  for (char c : argument) {
    // The characters a POSIX shell still reads inside double quotes.
    if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string NextCommand::Program(const CliRequest& request, Path path) {
  std::string line = kProgram;
  if (request.simulate) {
    line += " --simulate";
    if (!request.simState.empty()) line += " --sim-state " + Quoted(request.simState);
    // Compared with a default-constructed request, so the default profile stays out.
    if (request.simProfile != CliRequest().simProfile)
      line += " --sim-profile " + Quoted(request.simProfile);
    if (request.simFlasher) line += " --sim-mode flasher";
    if (request.simModules != 1) line += " --sim-modules " + std::to_string(request.simModules);
  }
  if (path == Path::Keep && !request.path.empty()) line += " --path " + Quoted(request.path);
  return line;
}

std::string NextCommand::For(const CliRequest& request, const std::string& command, Path path) {
  return Program(request, path) + " " + command;
}
