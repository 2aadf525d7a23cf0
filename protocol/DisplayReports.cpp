/*
 * Builds the display controller's command and data reports as byte arrays sized to fit their
 * content.
 */
#include "protocol/DisplayReports.h"

#include "protocol/Reports.h"

HArray DisplayReports::Instructions(uint8_t flags, const std::vector<Instruction> &instructions) {
  // Three header bytes, plus three bytes for each instruction. The count byte keeps only the low 8
  // bits of the size.
  HArray report(static_cast<uint32_t>(3 + 3 * instructions.size()));
  uint8_t *bytes = report.Data();
  bytes[0] = OUT_REPORT_LCD_COMMAND;
  bytes[1] = flags;
  bytes[2] = static_cast<uint8_t>(instructions.size());
  for (size_t k = 0; k < instructions.size(); ++k) {
    bytes[3 + 3 * k] = static_cast<uint8_t>(instructions[k].wait >> 8);
    bytes[4 + 3 * k] = static_cast<uint8_t>(instructions[k].wait);
    bytes[5 + 3 * k] = instructions[k].code;
  }
  return report;
}

HArray DisplayReports::Address(uint8_t instruction) { return Instructions(0, {{kAddressWait, instruction}}); }

HArray DisplayReports::Address(uint8_t first, uint8_t second) {
  return Instructions(0, {{kAddressWait, first}, {kAddressWait, second}});
}

HArray DisplayReports::Data(const uint8_t *data, size_t length) {
  HArray report(static_cast<uint32_t>(5 + length));
  uint8_t *out = report.Data();
  out[0] = OUT_REPORT_LCD_DATA;
  out[1] = 0x01;
  out[2] = 0x00;
  out[3] = 0x01;
  // Only the low 8 bits of the length fit in this byte.
  out[4] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) out[5 + i] = data[i];
  return report;
}

uint8_t DisplayReports::CellAddress(int column, int row) {
  static constexpr uint8_t kRowStart[4] = {0x00, 0x40, 0x14, 0x54};
  // row & 3 keeps the index inside the table, so row 5 addresses like row 1. Column 3 of row 2
  // gives 0x14 + 3 = 0x17.
  return static_cast<uint8_t>(kRowStart[row & 3] + column);
}
