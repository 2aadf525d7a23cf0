#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A one-line progress bar for a terminal: the GUI's progress text ("Writing 3 from 40")
// with a bar and a percentage, redrawn in place. A disabled bar writes nothing, so that
// pipes and log files get no carriage-return noise.
class ProgressBar {
 public:
  static constexpr int kBarWidth = 30;

  ProgressBar(FILE* out, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Enabled when not quiet and out is a terminal.
  static bool WantedFor(FILE* out, bool quiet);

  void Update(const std::string& text, int64_t current, int64_t total);
  // A line of text alone, for steps that have no count ("Reconnecting 1 ...").
  void Status(const std::string& text);
  // Removes the bar, leaving the cursor at the start of an empty line.
  void Clear();

  // The line Update draws, without the carriage return; for tests.
  static std::string Line(const std::string& text, int64_t current, int64_t total);

 private:
  void Draw(std::string line);

  FILE* out;
  bool enabled;
  size_t shownLength = 0;
};
