#include "protocol/LcdCharset.h"

#include <cstdio>
#include <span>

#include "support/Utf8.h"

namespace {

struct Special {
  char32_t character;
  uint8_t code;
};

// Characters outside plain ASCII that the built-in set draws. Half-width katakana follow by
// rule (U+FF61..U+FF9F are 0xA1..0xDF).
constexpr Special kSpecials[] = {
    {U'→', 0x7E}, {U'←', 0x7F}, {U'°', 0xDF}, {U'α', 0xE0}, {U'ä', 0xE1}, {U'β', 0xE2},
    {U'ε', 0xE3}, {U'μ', 0xE4}, {U'µ', 0xE4}, {U'σ', 0xE5}, {U'ρ', 0xE6}, {U'√', 0xE8},
    {U'¢', 0xEC}, {U'£', 0xED}, {U'ñ', 0xEE}, {U'ö', 0xEF}, {U'θ', 0xF2}, {U'∞', 0xF3}, {U'Ω', 0xF4},
    {U'ü', 0xF5}, {U'Σ', 0xF6}, {U'π', 0xF7}, {U'千', 0xFA}, {U'万', 0xFB}, {U'円', 0xFC}, {U'÷', 0xFD},
    {U'█', 0xFF}, {U'¥', 0x5C}, {U'·', 0xA5}, {U'・', 0xA5},
};

// Codes whose glyph has no character of its own (letters with descenders, superscripts):
// shown as the nearest one, but that character maps to its plain code, not back to these.
constexpr Special kLookAlikes[] = {
    {U'g', 0xE7}, {U'⁻', 0xE9}, {U'j', 0xEA}, {U'ˣ', 0xEB},
    {U'p', 0xF0}, {U'q', 0xF1}, {U'x', 0xF8}, {U'y', 0xF9},
};

constexpr char32_t kHalfwidthFirst = 0xFF61;
constexpr char32_t kHalfwidthLast = 0xFF9F;

// ASCII the set draws as itself: 0x5C and 0x7E draw other things.
bool PlainAscii(char32_t c) { return c >= 0x20 && c <= 0x7D && c != 0x5C; }

// In typed text the backslash starts an escape and line breaks make the layout.
int CodeFor(char32_t c) {
  if (c == '\\' || c == '\n' || c == '\r') return static_cast<int>(c);
  return LcdCharset::RomCode(c);
}

}  // namespace

int LcdCharset::RomCode(char32_t c) {
  if (PlainAscii(c)) return static_cast<int>(c);
  if (c >= kHalfwidthFirst && c <= kHalfwidthLast) return static_cast<int>(0xA1 + (c - kHalfwidthFirst));
  for (const Special& special : kSpecials) {
    if (special.character == c) return special.code;
  }
  return -1;
}

LcdCharset::Mapped LcdCharset::FromUtf8(std::string_view text) {
  Mapped mapped;
  mapped.codes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t next = Utf8::Next(text, i);
    const char32_t c = next == Utf8::kInvalid ? 0xFFFD : next;
    const std::string_view raw = text.substr(start, i - start);
    if (c == U'¥') {
      // Its code is the backslash, which starts an escape in typed text: typed as one.
      mapped.codes += "\\\\";
      continue;
    }
    const int code = c == 0xFFFD ? -1 : CodeFor(c);
    if (code >= 0) {
      mapped.codes += static_cast<char>(code);
      continue;
    }
    mapped.codes += static_cast<char>(kReplacement);
    std::string shown;
    if (c == 0xFFFD || c < 0x20 || c == 0x7F) {
      // Control characters and broken bytes have no face of their own: say which byte.
      for (char b : raw) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<uint8_t>(b));
        shown += hex;
      }
    } else {
      shown = std::string(raw);
    }
    if (mapped.replaced.find(shown) == std::string::npos) mapped.replaced += shown;
  }
  return mapped;
}

std::string LcdCharset::ToUtf8(std::string_view codes) {
  std::string text;
  for (char byte : codes) {
    const uint8_t code = static_cast<uint8_t>(byte);
    if (code < 8) {
      text += '\\';
      text += static_cast<char>('0' + code);
    } else if (PlainAscii(code) || code == '\\' || code == '\n' || code == '\r') {
      text += static_cast<char>(code);
    } else if (code >= 0xA1 && code <= 0xDF) {
      Utf8::Append(text, kHalfwidthFirst + (code - 0xA1));
    } else {
      char32_t shown = 0xFFFD;
      for (std::span<const Special> table : {std::span<const Special>(kSpecials), std::span<const Special>(kLookAlikes)}) {
        for (const Special& special : table) {
          // The first character listed for a code is the one it shows.
          if (special.code == code && shown == 0xFFFD) shown = special.character;
        }
      }
      Utf8::Append(text, shown);
    }
  }
  return text;
}

std::string LcdCharset::Notice(const std::string& replaced) {
  return "Not on the display, shown as \u2588: " + replaced;
}
