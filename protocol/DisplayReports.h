#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/HArray.h"

// The layout of the display controller's two reports, built here and nowhere
// else: OUT_REPORT_LCD_COMMAND carries instructions, each with the wait after
// it (16 bits, big-endian); OUT_REPORT_LCD_DATA carries bytes for the
// controller's memory.
class DisplayReports {
 public:
  struct Instruction {
    uint16_t wait;
    uint8_t code;
  };

  // The wait the tool gives an address instruction.
  static constexpr uint16_t kAddressWait = 0x0064;
  // Data bytes one 64-byte report holds after its header.
  static constexpr size_t kMaxData = 59;

  static HArray Instructions(uint8_t flags, const std::vector<Instruction> &instructions);
  // One instruction with the address wait.
  static HArray Address(uint8_t instruction);
  // Two instructions with the address wait each.
  static HArray Address(uint8_t first, uint8_t second);
  static HArray Data(const uint8_t *data, size_t length);
  // The display-data address of a cell (rows 0 and 2 share one run of memory, 1
  // and 3 the other).
  static uint8_t CellAddress(int column, int row);
  // The instruction that moves the controller's address to a cell.
  static uint8_t SetCell(int column, int row) { return static_cast<uint8_t>(0x80 | CellAddress(column, row)); }
  // The instruction that moves it to the first row of a custom character.
  static uint8_t SetGlyph(int index) { return static_cast<uint8_t>(0x40 + 8 * index); }
};
