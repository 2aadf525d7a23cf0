#include "cli/ProgressBar.h"

#include <algorithm>

#include "support/Terminal.h"

ProgressBar::ProgressBar(FILE* out, bool enabled) : out(out), enabled(enabled) {}

ProgressBar::~ProgressBar() { Clear(); }

bool ProgressBar::WantedFor(FILE* out, bool quiet) { return !quiet && Terminal::Is(out); }

std::string ProgressBar::Line(const std::string& text, int64_t current, int64_t total) {
  // The erase and write counts of the protocol can run one past their total, or have a
  // total of 0 for a single block; the bar stays within its frame.
  int64_t shownTotal = std::max<int64_t>(total, 1);
  int64_t shown = std::clamp<int64_t>(current, 0, shownTotal);
  int filled = static_cast<int>(shown * kBarWidth / shownTotal);
  int percent = static_cast<int>(shown * 100 / shownTotal);
  std::string line = text + " [" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] ";
  line += std::to_string(percent) + "%";
  return line;
}

void ProgressBar::Update(const std::string& text, int64_t current, int64_t total) {
  if (enabled) Draw(Line(text, current, total));
}

void ProgressBar::Status(const std::string& text) {
  if (enabled) Draw(text);
}

void ProgressBar::Draw(std::string line) {
  size_t length = line.size();
  // A shorter line must wipe what the longer one before it left behind.
  if (length < shownLength) line.append(shownLength - length, ' ');
  std::fprintf(out, "\r%s", line.c_str());
  std::fflush(out);
  shownLength = length;
}

void ProgressBar::Clear() {
  if (!enabled || shownLength == 0) return;
  std::fprintf(out, "\r%s\r", std::string(shownLength, ' ').c_str());
  std::fflush(out);
  shownLength = 0;
}
