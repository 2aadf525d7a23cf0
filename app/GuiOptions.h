#pragma once

#include <vector>

#include "support/OptionSpec.h"

// The GUI's command-line options: its usage text and its manual page both read this table.
class GuiOptions {
 public:
  static const std::vector<OptionSpec>& All();
};
