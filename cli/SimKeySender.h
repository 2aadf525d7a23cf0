#pragma once

#include <string>
#include <vector>

#include "cli/Console.h"
#include "support/Clock.h"

// `sim key`: presses keys of the virtual module that another program holds (the one that
// runs with --sim-state FILE), through the door SimKeyListener opens, and returns once that
// program has made the presses.
class SimKeySender {
 public:
  // How long the holder may take to open its door and to answer, beyond the presses' own
  // time.
  static constexpr Clock::Duration kAnswerWait{5000};
  static constexpr Clock::Duration kLook{20};

  explicit SimKeySender(const Console& console, Clock& clock = Clock::Real())
      : console(console), clock(clock) {}
  // presses: as SimKeyListener::ParsePress takes them, already checked. An exit status.
  int Run(const std::string& statePath, const std::vector<std::string>& presses);

 private:
  // Reads the door file: its port and token. False while there is none to read.
  static bool ReadDoor(const std::string& path, int* port, std::string* token);

  const Console& console;
  Clock& clock;
};
