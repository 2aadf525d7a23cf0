/*
 * Decodes and encodes UTF-8 one code point at a time. Next turns each byte that starts no valid
 * sequence into kInvalid, while Append encodes by the value's range alone.
 */
#include "support/Utf8.h"

#include <cstdint>

char32_t Utf8::Next(std::string_view text, size_t& pos) {
  const size_t start = pos;
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(pos++);
  // more is the number of continuation bytes still expected. -1 marks a lead byte that starts no
  // sequence, such as a continuation byte 10xxxxxx or a byte from 0xF8 up.
  int more = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1F;
    more = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0F;
    more = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07;
    more = 3;
  } else {
    more = -1;
  }
  for (int k = 0; k < more; ++k) {
    if (pos >= text.size() || (byte(pos) & 0xC0) != 0x80) {
      more = -1;
      break;
    }
    c = (c << 6) | (byte(pos++) & 0x3F);
  }
  // This is the smallest value each length may encode. C0 80 decodes to 0, below 0x80, so it is an
  // overlong form and refused.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Surrogates and values above U+10FFFF are refused too. F4 90 80 80 decodes to 0x110000 and is
  // rejected.
  if (more < 0 || (more > 0 && c < kSmallest[more]) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    pos = start + 1;  // one bad byte at a time
    return kInvalid;
  }
  return c;
}

void Utf8::Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Values from 0x10000 up take four bytes: U+1F600 becomes F0 9F 98 80.
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
