#pragma once

#include <vector>

#include "support/OptionSpec.h"

// The GUI's command-line options: its usage text and its manual page both read this table.
class GuiOptions {
 public:
  static const std::vector<OptionSpec>& All();
  // The exit statuses, for the usage text and the manual page.
  static const char* ExitStatus();
  // Examples for the manual page; lines that start with two blanks are command lines.
  static const char* Examples();
};
