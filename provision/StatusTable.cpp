/*
 * Shows a run's progress as observer calls arrive. Each port and attempt has one Row, created on
 * its first event and kept in that order. Live, every change updates the row and Redraw moves the
 * cursor up over the previous drawing and rewrites it from Lines; plain, each event prints one
 * line at once and nothing is redrawn. Close adds, live, the full results of the attempts that did
 * not end as done.
 */
#include "provision/StatusTable.h"

#include <algorithm>
#include <cstdio>

#include "support/Terminal.h"

namespace {

constexpr size_t kPortWidth = 10;
constexpr size_t kStepWidth = 14;
constexpr size_t kDefaultWidth = 100;

// Cuts the text to one less than the width so at least one space parts the columns, then pads:
// Cell("identify", 14) is "identify" and six spaces.
std::string Cell(const std::string& text, size_t width) {
  std::string cell = text.substr(0, width - 1);
  return cell + std::string(width - cell.size(), ' ');
}

std::string Label(const ModuleRecord& record) {
  return record.attempt > 1 ? record.port + " (attempt " + std::to_string(record.attempt) + ")" : record.port;
}

}  // namespace

StatusTable::StatusTable(FILE* out, bool live) : out(out), live(live) {}

std::string StatusTable::Result(const ModuleRecord& record) {
  switch (record.outcome) {
    case ModuleRecord::Outcome::Running: return "";
    case ModuleRecord::Outcome::Done: {
      std::string text = "done";
      // A done result adds the last step's message when it has one.
      if (!record.steps.empty() && !record.steps.back().message.empty()) text += ", " + record.steps.back().message;
      return text;
    }
    case ModuleRecord::Outcome::Failed: return "FAILED " + record.message;
    case ModuleRecord::Outcome::Stopped: return record.message;
  }
  return "";
}

// Rows are found by port and attempt together, so a second attempt at a port gets a row of its
// own.
StatusTable::Row& StatusTable::RowOf(const ModuleRecord& record) {
  for (Row& row : rows) {
    if (row.port == record.port && row.attempt == record.attempt) return row;
  }
  rows.push_back({record.port, record.attempt, "", "", ""});
  return rows.back();
}

std::vector<std::string> StatusTable::Lines(size_t width) const {
  std::vector<std::string> ports;
  // As wide as the longest port: two ports alike in their first characters (Windows names
  // them "pci0.1400-2.3") must not look like one.
  size_t portWidth = kPortWidth;
  // The port column is at least 10 wide, or one more than the longest label, which uses "#2" where
  // the plain lines say "(attempt 2)".
  for (const Row& row : rows) {
    ports.push_back(row.attempt > 1 ? row.port + "#" + std::to_string(row.attempt) : row.port);
    portWidth = std::max(portWidth, ports.back().size() + 1);
  }
  std::vector<std::string> lines;
  lines.push_back(Cell("PORT", portWidth) + Cell("STEP", kStepWidth) + "PROGRESS / RESULT");
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    // A finished row needs no step column: its result names the step that failed.
    lines.push_back(Cell(ports[i], portWidth) +
                    (row.result.empty() ? Cell(row.step, kStepWidth) + row.progress : row.result));
  }
  if (!note.empty()) lines.push_back(note);
  for (std::string& line : lines) {
    // Lines are cut first and trailing spaces dropped after, so padding never reaches the
    // terminal's edge.
    if (line.size() > width) line.resize(width);
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  return lines;
}

void StatusTable::Redraw(bool force) {
  const auto now = std::chrono::steady_clock::now();
  // Forced draws always run; the others are skipped within kRedrawInterval of the last draw.
  if (!force && now - lastDraw < kRedrawInterval) return;
  lastDraw = now;
  std::string text;
  // Moves the cursor up over the lines drawn last time; each line is then cleared before being
  // rewritten.
  if (drawnLines > 0) text += "\x1b[" + std::to_string(drawnLines) + "A";
  // One column short of the width: a full line would move the cursor on by itself.
  const std::vector<std::string> lines = Lines(Terminal::Width(out, kDefaultWidth) - 1);
  for (const std::string& line : lines) text += "\r\x1b[2K" + line + "\n";
  drawnLines = lines.size();
  std::fputs(text.c_str(), out);
  std::fflush(out);
}

void StatusTable::PlainLine(const ModuleRecord& record, const std::string& text) {
  std::fprintf(out, "%s %s\n", Label(record).c_str(), text.c_str());
  std::fflush(out);
}

void StatusTable::OnModuleStarted(const ModuleRecord& record) {
  if (!live) return PlainLine(record, "found at " + record.path + (record.flasherBefore ? " (flasher mode)" : ""));
  RowOf(record).step = "identify";
  Redraw(true);
}

void StatusTable::OnProgress(const ModuleRecord& record, const std::string& step, int64_t current, int64_t total) {
  if (!live) return;
  Row& row = RowOf(record);
  // A step text such as "flash: 40 of 96 KiB" splits into step "flash" and progress "40 of 96
  // KiB"; with no ": " the whole text is the step and there is no progress.
  const size_t colon = step.find(": ");
  row.step = step.substr(0, colon);
  row.progress = colon == std::string::npos ? "" : step.substr(colon + 2);
  // With a count the percentage is appended, rounding down: 3 of 8 gives "(37%)".
  if (total > 0) row.progress += " (" + std::to_string(current * 100 / total) + "%)";
  // Progress with a count is throttled; a step without one redraws at once.
  Redraw(total == 0);
}

void StatusTable::OnStepEnded(const ModuleRecord& record) {
  const ModuleRecord::Step& step = record.steps.back();
  if (!live) {
    // Plain output names the step and its result, then the message in brackets if any.
    std::string text = step.name + ": " + ModuleRecord::ResultName(step.result);
    if (!step.message.empty()) text += " (" + step.message + ")";
    return PlainLine(record, text);
  }
  RowOf(record).progress = "";
  Redraw(false);
}

void StatusTable::OnModuleFinished(const ModuleRecord& record) {
  if (!live) return PlainLine(record, Result(record));
  Row& row = RowOf(record);
  row.step = row.progress = "";
  row.result = Result(record);
  // Results other than done are kept whole here, since the table may cut them at the terminal's
  // edge.
  if (record.outcome != ModuleRecord::Outcome::Done) unfinished.push_back(Label(record) + " " + row.result);
  Redraw(true);
}

void StatusTable::OnStopRequested() {
  if (!live) {
    std::fprintf(out, "%s\n", kStopping);
    std::fflush(out);
    return;
  }
  note = kStopping;
  Redraw(true);
}

void StatusTable::Close() {
  // Plain output has printed everything already, so there is nothing to close.
  if (!live) return;
  Redraw(true);
  // The table cuts long results at the terminal's edge; these are what must be read whole.
  for (const std::string& line : unfinished) std::fprintf(out, "%s\n", line.c_str());
  std::fflush(out);
}
