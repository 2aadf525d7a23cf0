#pragma once

#include <array>
#include <cstdint>
#include <string>

// The module's 4 x 20 character display controller: display-data memory (DDRAM) with the
// address counter, character-generator memory (CGRAM) for the eight custom characters, the
// entry mode, display/cursor/blink flags and the display shift.
//
// The four rows start at DDRAM addresses 0x00, 0x40, 0x14 and 0x54: rows 0 and 2 are the
// two halves of the controller's first 40-character line, rows 1 and 3 of the second.
class DisplayController {
 public:
  static constexpr int kRows = 4;
  static constexpr int kColumns = 20;
  using Glyph = std::array<uint8_t, 8>;

  struct State {
    std::array<uint8_t, 128> ddram{};
    std::array<uint8_t, 64> cgram{};
    uint8_t address = 0;       // the address counter
    bool cgramSelected = false; // data goes to CGRAM (after a CGRAM address) or DDRAM
    bool increment = true;     // entry mode I/D
    bool shiftOnWrite = false; // entry mode S
    bool displayOn = true;
    bool cursorOn = false;
    bool blinkOn = false;
    bool twoLines = true;      // function set N
    uint8_t functionSet = 0x38;
    int shift = 0;             // display shift, 0..39 (positions the window moved left)
  };

  DisplayController();

  // Power-up as the firmware leaves it: cleared, on, two lines, increment, no cursor.
  void Reset();
  // One instruction byte (register select 0).
  void Instruction(uint8_t instruction);
  // One data byte (register select 1) at the address counter.
  void Data(uint8_t value);

  // What each row shows now (20 character codes), the display shift applied. The text is
  // there whether the display is switched on or not; DisplayOn() says which.
  std::array<std::string, kRows> Rows() const;
  std::array<Glyph, 8> Glyphs() const;
  bool DisplayOn() const { return state.displayOn; }
  bool CursorOn() const { return state.cursorOn; }
  bool BlinkOn() const { return state.blinkOn; }
  int CursorAddress() const { return state.address; }

  const State& GetState() const { return state; }
  void SetState(const State& s);

 private:
  uint8_t Step(uint8_t address, bool up) const;
  void ShiftDisplay(bool left);

  State state;
};
