#include "server/ReportPlanner.h"

#include "protocol/Reports.h"

namespace {

constexpr uint8_t kWaitHigh = 0x00;
constexpr uint8_t kWaitLow = 0x64;  // the address instructions' wait, as the display commands use
constexpr uint8_t kSetGlyphAddress = 0x40;
constexpr uint8_t kSetDataAddress = 0x80;
constexpr size_t kMaxData = 59;  // 64-byte report less the data report's header
constexpr int kRunLength = 40;
// Rows of each run of display memory, in address order.
constexpr int kRuns[2][2] = {{0, 2}, {1, 3}};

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
    for (int next = slot + 1; next < 8 && static_cast<size_t>(next - slot + 1) * 8 <= kMaxData; ++next) {
      if (!known || known->glyphs[next] != wanted.glyphs[next]) last = next;
    }
    std::vector<uint8_t> data;
    for (int s = slot; s <= last; ++s) data.insert(data.end(), wanted.glyphs[s].begin(), wanted.glyphs[s].end());
    reports.push_back(ReportPlanner::AddressReport(static_cast<uint8_t>(kSetGlyphAddress + 8 * slot)));
    reports.push_back(ReportPlanner::DataReport(data.data(), data.size()));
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
      if (first < 0) first = i;
      last = i;
    }
    if (first < 0) continue;
    std::vector<uint8_t> data;
    for (int i = first; i <= last; ++i) data.push_back(wanted.At(i % DisplayState::kWidth, run[i / DisplayState::kWidth]));
    const uint8_t address = ReportPlanner::CellAddress(first % DisplayState::kWidth, run[first / DisplayState::kWidth]);
    reports.push_back(ReportPlanner::AddressReport(static_cast<uint8_t>(kSetDataAddress | address)));
    reports.push_back(ReportPlanner::DataReport(data.data(), data.size()));
    wrote = true;
  }
  return wrote;
}

}  // namespace

uint8_t ReportPlanner::CellAddress(int x, int y) {
  static constexpr uint8_t kRowStart[4] = {0x00, 0x40, 0x14, 0x54};
  return static_cast<uint8_t>(kRowStart[y & 3] + x);
}

HArray ReportPlanner::AddressReport(uint8_t instruction) {
  return HArray{OUT_REPORT_LCD_COMMAND, 0x00, 0x01, kWaitHigh, kWaitLow, instruction};
}

HArray ReportPlanner::AddressReport(uint8_t first, uint8_t second) {
  return HArray{OUT_REPORT_LCD_COMMAND, 0x00, 0x02, kWaitHigh, kWaitLow, first, kWaitHigh, kWaitLow, second};
}

HArray ReportPlanner::DataReport(const uint8_t* data, size_t length) {
  HArray report(static_cast<uint32_t>(5 + length));
  uint8_t* out = report.Data();
  out[0] = OUT_REPORT_LCD_DATA;
  out[1] = 0x01;
  out[2] = 0x00;
  out[3] = 0x01;
  out[4] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) out[5 + i] = data[i];
  return report;
}

std::vector<HArray> ReportPlanner::Plan(const DisplayState* known, const DisplayState& wanted) {
  std::vector<HArray> reports;
  PlanGlyphs(known, wanted, reports);
  const bool wroteText = PlanText(known, wanted, reports);
  const bool cursorMoved = !known || known->cursor != wanted.cursor || known->cursorX != wanted.cursorX ||
                           known->cursorY != wanted.cursorY;
  if (wanted.cursor != DisplayState::Cursor::Off && (cursorMoved || wroteText)) {
    // Writing text moved the controller's address, which is where a visible cursor sits.
    reports.push_back(AddressReport(DisplayControl(wanted.cursor),
                                    static_cast<uint8_t>(0x80 | CellAddress(wanted.cursorX, wanted.cursorY))));
  } else if (!known || known->cursor != wanted.cursor) {
    reports.push_back(AddressReport(DisplayControl(wanted.cursor)));
  }
  if (!known || known->leds != wanted.leds) reports.push_back(HArray{OUT_REPORT_LED_STATE, wanted.leds});
  if (!known || known->backlight != wanted.backlight) reports.push_back(HArray{OUT_REPORT_BACKLIGHT, wanted.backlight});
  return reports;
}
