/*
 * Parses decimal or x-prefixed hexadecimal text into 32 bits and words the message for an empty
 * address range.
 */
#include "support/ParseNumber.h"

#include <cstdio>

namespace {
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above either base, so signs, spaces and other letters fail the digit check.
  return 99;
}
}  // namespace

std::optional<uint32_t> ParseNumber(const std::string& text) {
  size_t from = 0;
  int base = 10;
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    from = 2;
    base = 16;
  } else if (!text.empty() && (text[0] == 'x' || text[0] == 'X')) {
    from = 1;
    base = 16;
  }
  // Empty text, or a bare "x" or "0x", leaves no digits.
  if (from >= text.size()) return std::nullopt;
  uint64_t value = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= base) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Checking after every digit keeps value below 16 * 2^32 + 16, so the 64-bit sum never wraps.
    // "0x100000000" fails at its ninth digit.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

const char* NumberForms() { return "x2000, 0x2000, 0X2000 or 8192"; }

std::string RangeProblem(uint32_t start, uint32_t end) {
  // Equal start and end are refused as well, since end is exclusive.
  if (start < end) return {};
  char text[128];
  std::snprintf(text, sizeof text, "start 0x%04X is not below end 0x%04X (addresses as %s)", start, end,
                NumberForms());
  return text;
}
