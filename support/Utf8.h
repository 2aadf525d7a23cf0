#pragma once

#include <string>
#include <string_view>

// UTF-8 as text reaches the tool (typed, from files, from clients), one character at a time.
class Utf8 {
 public:
  // What Next returns for a byte that does not start a valid sequence.
  static constexpr char32_t kInvalid = 0xFFFFFFFF;

  // Decodes the character at text[pos] and advances pos past it. A byte that starts no
  // valid sequence (cut off, overlong, a surrogate, beyond U+10FFFF, a stray continuation)
  // is a character of its own: kInvalid, and pos moves by that one byte.
  static char32_t Next(std::string_view text, size_t& pos);
  // Appends c encoded.
  static void Append(std::string& out, char32_t c);
};
