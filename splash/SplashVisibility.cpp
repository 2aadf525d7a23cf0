/*
 * Decides whether a splash leaves the display switched off while it writes text, and builds the
 * command item that switches it on. The state starts off and is replayed through each LCD-command
 * instruction of the initialisation records. Only then are the list's items checked, for written
 * text and for any command that switches the display on.
 */
#include "splash/SplashVisibility.h"

#include <algorithm>

#include "protocol/Reports.h"

namespace {

constexpr int32_t kDisplayControl = 0x08;  // 0000 1DCB
constexpr int32_t kDisplayOnBit = 0x04;
constexpr int32_t kInstructionWait = 100;

}  // namespace

bool SplashVisibility::After(bool on, int32_t instruction) {
  // 0xF8 keeps the top five bits, so only 0x08..0x0F count: 0x0C sets on, 0x08 sets off, 0x01
  // leaves the state as it was.
  if ((instruction & 0xF8) != kDisplayControl) return on;
  return (instruction & kDisplayOnBit) != 0;
}

bool SplashVisibility::NeverSwitchedOn(const std::vector<InitRecord>& init, const SplashItemList& list) {
  bool on = false;
  for (const InitRecord& line : init) {
    const std::vector<uint8_t>& bytes = line.record.bytes;
    // Length, opcode, flags, count, then (wait high, wait low, instruction) triples.
    if (bytes.size() < 4 || bytes[1] != OUT_REPORT_LCD_COMMAND) continue;
    // The first instruction is at byte 6; bytes[3] caps the triples read, and a short record stops
    // at its end.
    for (size_t at = 6; at < bytes.size() && (at - 6) / 3 < bytes[3]; at += 3) on = After(on, bytes[at]);
  }
  bool text = false;
  for (int i = 0; i < list.Count(); ++i) {
    const SplashItem& item = list.ItemAt(i);
    if (item.kind == Text && item.length > 0) text = true;
    if (item.kind != Command) continue;
    // One switching-on command anywhere in the list is enough, wherever it stands.
    for (int k = 0; k < std::clamp(item.count, 0, 10); ++k)
      if (After(false, item.instructions[k])) return false;
  }
  return text && !on;
}

SplashItem SplashVisibility::DisplayOnItem() {
  SplashItem item;
  item.kind = Command;
  item.flags = 0;
  item.count = 1;
  item.waits[0] = kInstructionWait;
  item.instructions[0] = kDisplayControl | kDisplayOnBit;
  return item;
}
