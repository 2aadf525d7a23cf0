#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliRequest.h"

// Turns the command line into a CliRequest. Everything is checked here, before any module
// is touched: unknown commands and options, argument counts, number forms and ranges.
class ArgumentParser {
 public:
  enum class Outcome {
    Run,       // request holds a command to run
    Help,      // print helpTopic's help (empty: the program's)
    Version,   // print the version
    Error,     // print message, exit with the usage status
  };
  struct Result {
    Outcome outcome = Outcome::Error;
    CliRequest request;
    std::string helpTopic;  // "flash read", "splash", or empty
    std::string message;
  };

  static Result Parse(const std::vector<std::string>& arguments);

  // "x2000" and "0x2000" are hexadecimal, "8192" decimal. The whole text must be the
  // number and it must fit in 32 bits; nothing for anything else.
  static std::optional<uint32_t> ParseNumberArgument(const std::string& text);
};
