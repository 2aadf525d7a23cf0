/*
 * Walks a HID report descriptor item by item. Per direction and per report id, it adds up the bits
 * each Input, Output or Feature item declares under the current global Report Size and Report
 * Count. Push and Pop save and restore those globals; local items and other tags are ignored. The
 * largest report of each direction becomes its byte length. A truncated item, a Pop on an empty
 * stack or too deep a Push marks the result invalid and ends the walk.
 */
#include "hid/ReportDescriptor.h"

#include <algorithm>
#include <map>

namespace {
enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag { kInput = 0x8, kOutput = 0x9, kFeature = 0xB };
enum GlobalTag { kReportSize = 0x7, kReportId = 0x8, kReportCount = 0x9, kPush = 0xA, kPop = 0xB };
constexpr uint8_t kLongItem = 0xFE;
constexpr size_t kMaxPushDepth = 32;

struct Globals {
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint32_t reportId = 0;
};

int Bytes(const std::map<uint32_t, uint64_t>& bitsPerId) {
  uint64_t largest = 0;
  for (const auto& [id, bits] : bitsPerId) largest = std::max(largest, bits);
  if (largest == 0) return 0;
  // Bits round up to whole bytes and one byte is added for the id: 64 items of 8 bits make 512
  // bits, giving 64 + 1 = 65.
  uint64_t bytes = (largest + 7) / 8 + 1;
  return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
}
}  // namespace

ReportLengths ReportDescriptor::Lengths(const std::vector<uint8_t>& d) {
  ReportLengths result;
  std::map<uint32_t, uint64_t> bits[3];  // input, output, feature: bits per report id
  Globals globals;
  std::vector<Globals> stack;

  size_t pos = 0;
  while (pos < d.size() && result.valid) {
    uint8_t prefix = d[pos];
    if (prefix == kLongItem) {
      // Long items carry no report layout; skip them whole.
      if (pos + 3 > d.size() || pos + 3 + d[pos + 1] > d.size()) {
        result.valid = false;
        break;
      }
      pos += 3 + d[pos + 1];
      continue;
    }
    // For short items, the low two bits give the data size (3 means four bytes), bits 2 and 3 the
    // type, and the high nibble the tag; the data follows little-endian.
    size_t size = prefix & 0x03;
    if (size == 3) size = 4;
    if (pos + 1 + size > d.size()) {
      result.valid = false;
      break;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint32_t{d[pos + 1 + i]} << (8 * i);
    int type = (prefix >> 2) & 0x03;
    int tag = prefix >> 4;
    pos += 1 + size;

    if (type == kMain) {
      int direction = tag == kInput ? 0 : tag == kOutput ? 1 : tag == kFeature ? 2 : -1;
      // Items before any Report ID count under id 0, and repeated items of one id add up into one
      // report.
      if (direction >= 0) bits[direction][globals.reportId] += uint64_t{globals.reportSize} * globals.reportCount;
    } else if (type == kGlobal) {
      switch (tag) {
        case kReportSize:
          globals.reportSize = value;
          break;
        case kReportCount:
          globals.reportCount = value;
          break;
        case kReportId:
          globals.reportId = value;
          result.numbered = true;
          break;
        case kPush:
          // Nesting deeper than kMaxPushDepth marks the descriptor invalid, which ends the walk at
          // the next loop check.
          if (stack.size() >= kMaxPushDepth) result.valid = false;
          stack.push_back(globals);
          break;
        case kPop:
          if (stack.empty()) {
            result.valid = false;
            break;
          }
          globals = stack.back();
          stack.pop_back();
          break;
        default:
          break;
      }
    }
  }
  result.input = Bytes(bits[0]);
  result.output = Bytes(bits[1]);
  result.feature = Bytes(bits[2]);
  return result;
}
