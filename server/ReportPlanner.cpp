/*
 * Builds the report list for one frame change in a fixed order: custom characters, then text, then
 * cursor, LEDs and backlight. Each step compares `known` with `wanted` and emits only what
 * differs, or everything when `known` is null. The text step reports whether it wrote, because
 * that moved the controller's address and a visible cursor must then be placed again.
 */
#include "server/ReportPlanner.h"

#include "protocol/DisplayReports.h"
#include "protocol/Reports.h"

namespace {

constexpr size_t kMaxData = DisplayReports::kMaxData;
// Each run is two rows of kWidth cells: index i is column i % kWidth of row run[i / kWidth].
constexpr int kRunLength = 40;
// Rows of each run of display memory, in address order.
constexpr int kRuns[2][2] = {{0, 2}, {1, 3}};

// Each cursor kind has its own control code; Off and any other value get the last one.
uint8_t DisplayControl(DisplayState::Cursor cursor) {
  switch (cursor) {
    case DisplayState::Cursor::Under: return 0x0E;
    case DisplayState::Cursor::Block: return 0x0D;
    case DisplayState::Cursor::Off: break;
  }
  return 0x0C;
}

void PlanGlyphs(const DisplayState* known, const DisplayState& wanted, std::vector<HArray>& reports) {
  int slot = 0;
  while (slot < 8) {
    if (known && known->glyphs[slot] == wanted.glyphs[slot]) {
      ++slot;
      continue;
    }
    // Extend over following slots while some later one still changes and it fits one report.
    int last = slot;
    // Glyphs are 8 bytes each. Example: slots 1 and 3 changed but 2 did not, so last reaches 3 and
    // one pair rewrites slots 1 to 3, including slot 2's unchanged bytes, provided 24 bytes fit
    // kMaxData.
    for (int next = slot + 1; next < 8 && static_cast<size_t>(next - slot + 1) * 8 <= kMaxData; ++next) {
      if (!known || known->glyphs[next] != wanted.glyphs[next]) last = next;
    }
    std::vector<uint8_t> data;
    for (int s = slot; s <= last; ++s) data.insert(data.end(), wanted.glyphs[s].begin(), wanted.glyphs[s].end());
    // The address names the first slot, and the data fills that slot and the ones after it.
    reports.push_back(DisplayReports::Address(DisplayReports::SetGlyph(slot)));
    reports.push_back(DisplayReports::Data(data.data(), data.size()));
    slot = last + 1;
  }
}

// Returns true when it wrote text (which moves the controller's address).
bool PlanText(const DisplayState* known, const DisplayState& wanted, std::vector<HArray>& reports) {
  bool wrote = false;
  for (const auto& run : kRuns) {
    int first = -1;
    int last = -1;
    for (int i = 0; i < kRunLength; ++i) {
      const int x = i % DisplayState::kWidth;
      const int y = run[i / DisplayState::kWidth];
      if (known && known->At(x, y) == wanted.At(x, y)) continue;
      // Only the span from the first to the last changed cell is sent, unchanged cells inside it
      // included, so a run never needs more than one pair.
      if (first < 0) first = i;
      last = i;
    }
    if (first < 0) continue;
    std::vector<uint8_t> data;
    for (int i = first; i <= last; ++i) data.push_back(wanted.At(i % DisplayState::kWidth, run[i / DisplayState::kWidth]));
    reports.push_back(DisplayReports::Address(
        DisplayReports::SetCell(first % DisplayState::kWidth, run[first / DisplayState::kWidth])));
    reports.push_back(DisplayReports::Data(data.data(), data.size()));
    wrote = true;
  }
  return wrote;
}

}  // namespace

std::vector<HArray> ReportPlanner::Plan(const DisplayState* known, const DisplayState& wanted) {
  std::vector<HArray> reports;
  PlanGlyphs(known, wanted, reports);
  const bool wroteText = PlanText(known, wanted, reports);
  const bool cursorMoved = !known || known->cursor != wanted.cursor || known->cursorX != wanted.cursorX ||
                           known->cursorY != wanted.cursorY;
  // A visible cursor is placed again when it moved or after any text write; a hidden one is only
  // sent when its kind changes, the switch to Off included.
  if (wanted.cursor != DisplayState::Cursor::Off && (cursorMoved || wroteText)) {
    // Writing text moved the controller's address, which is where a visible cursor sits.
    reports.push_back(
        DisplayReports::Address(DisplayControl(wanted.cursor), DisplayReports::SetCell(wanted.cursorX, wanted.cursorY)));
  } else if (!known || known->cursor != wanted.cursor) {
    reports.push_back(DisplayReports::Address(DisplayControl(wanted.cursor)));
  }
  // With `known` null, the LED and backlight states are always sent.
  if (!known || known->leds != wanted.leds) reports.push_back(HArray{OUT_REPORT_LED_STATE, wanted.leds});
  if (!known || known->backlight != wanted.backlight) reports.push_back(HArray{OUT_REPORT_BACKLIGHT, wanted.backlight});
  return reports;
}
