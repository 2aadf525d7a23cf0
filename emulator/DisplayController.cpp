/*
 * Emulates the display controller. Instruction turns command bytes into changes of the address
 * counter, entry mode, flags and display shift, and Data writes at the counter into CGRAM or DDRAM
 * and then steps it. Rows reads DDRAM through the shift as four rows. All of it lives in one State
 * that GetState and SetState save and restore whole.
 */
#include "emulator/DisplayController.h"

namespace {
constexpr int kLineLength = 40;  // characters per controller line in two-line mode
constexpr uint8_t kSecondLine = 0x40;
}  // namespace

DisplayController::DisplayController() { Reset(); }

void DisplayController::Reset() {
  state = State{};
  state.ddram.fill(0x20);
}

void DisplayController::SetState(const State& s) {
  state = s;
  state.address &= 0x7F;
  // This keeps shift in 0..39 even for a negative value: -1 becomes 39.
  state.shift = ((s.shift % kLineLength) + kLineLength) % kLineLength;
}

uint8_t DisplayController::Step(uint8_t address, bool up) const {
  // CGRAM wraps within its 64 bytes, and adding 63 is one step down modulo 64.
  if (state.cgramSelected) return static_cast<uint8_t>((address + (up ? 1 : 63)) & 0x3F);
  if (!state.twoLines) {
    // One line of 80 characters, 0x00..0x4F.
    if (up) return address >= 0x4F ? 0 : address + 1;
    return address == 0 || address > 0x4F ? 0x4F : address - 1;
  }
  // Two lines 0x00..0x27 and 0x40..0x67; the counter runs from one into the other.
  if (up) {
    // The counter skips the gap 0x28..0x3F: up from 0x27 lands on 0x40, down from 0x40 lands on
    // 0x27, and each end wraps to the other.
    if (address == 0x27) return kSecondLine;
    if (address >= 0x67) return 0;
    return static_cast<uint8_t>((address + 1) & 0x7F);
  }
  if (address == kSecondLine) return 0x27;
  if (address == 0) return 0x67;
  return static_cast<uint8_t>(address - 1);
}

void DisplayController::ShiftDisplay(bool left) {
  // A right shift adds 39, which is one step back modulo 40.
  state.shift = (state.shift + (left ? 1 : kLineLength - 1)) % kLineLength;
}

void DisplayController::Instruction(uint8_t i) {
  // The highest set bit picks the instruction, so the tests run from bit 7 down; a zero byte
  // changes nothing.
  if (i & 0x80) {
    state.address = i & 0x7F;
    state.cgramSelected = false;
  } else if (i & 0x40) {
    state.address = i & 0x3F;
    state.cgramSelected = true;
  } else if (i & 0x20) {
    state.functionSet = i;
    state.twoLines = (i & 0x08) != 0;
  } else if (i & 0x10) {
    bool displayShift = (i & 0x08) != 0;
    bool right = (i & 0x04) != 0;
    if (displayShift) {
      ShiftDisplay(!right);
    } else {
      state.address = Step(state.address, right);
    }
  } else if (i & 0x08) {
    state.displayOn = (i & 0x04) != 0;
    state.cursorOn = (i & 0x02) != 0;
    state.blinkOn = (i & 0x01) != 0;
  } else if (i & 0x04) {
    state.increment = (i & 0x02) != 0;
    state.shiftOnWrite = (i & 0x01) != 0;
  } else if (i & 0x02) {
    // Return home leaves DDRAM as it is; only clear, the next case, blanks it and also forces
    // increment.
    state.address = 0;
    state.cgramSelected = false;
    state.shift = 0;
  } else if (i & 0x01) {
    state.ddram.fill(0x20);
    state.address = 0;
    state.cgramSelected = false;
    state.shift = 0;
    state.increment = true;
  }
}

void DisplayController::Data(uint8_t value) {
  if (state.cgramSelected) {
    // Only five pixel columns exist; the upper bits read back as zero.
    state.cgram[state.address & 0x3F] = value & 0x1F;
  } else {
    state.ddram[state.address & 0x7F] = value;
    if (state.shiftOnWrite) ShiftDisplay(state.increment);
  }
  state.address = Step(state.address, state.increment);
}

std::array<std::string, DisplayController::kRows> DisplayController::Rows() const {
  std::array<std::string, kRows> rows;
  for (int r = 0; r < kRows; ++r) {
    // Row 2 reads the first line from column 20, so at shift 0 its first character is DDRAM 0x14.
    // At shift 1, row 3's last character is (20+19+1)%40 = 0, which is address 0x40.
    uint8_t lineBase = (r % 2) ? kSecondLine : 0;
    int firstColumn = (r >= 2) ? kColumns : 0;
    std::string& row = rows[r];
    row.resize(kColumns);
    for (int c = 0; c < kColumns; ++c) {
      int position = (firstColumn + c + state.shift) % kLineLength;
      row[c] = static_cast<char>(state.ddram[lineBase + position]);
    }
  }
  return rows;
}

std::array<DisplayController::Glyph, 8> DisplayController::Glyphs() const {
  std::array<Glyph, 8> glyphs{};
  for (int n = 0; n < 8; ++n) {
    for (int row = 0; row < 8; ++row) glyphs[n][row] = state.cgram[n * 8 + row];
  }
  return glyphs;
}
