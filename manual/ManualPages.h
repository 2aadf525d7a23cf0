#pragma once

#include <string>

// The manual pages of the two programs, written from the tables their own help reads:
// the command line's commands and options, the GUI's options.
class ManualPages {
 public:
  static std::string Cli(const std::string& version);
  static std::string Gui(const std::string& version);
};
