#pragma once

#include <cstdint>
#include <string_view>

#include "server/Canvas.h"

// Maps text as clients send it (UTF-8; bytes that are not valid UTF-8 count as Latin-1) to
// the display: a character of the controller's own set where it has one, else a glyph drawn
// here for a custom slot, with the nearest plain character as the fallback when no slot is
// free. Control characters show as blanks.
class DisplayCharset {
 public:
  // The cell for the character at text[pos]; advances pos past it.
  static Canvas::Cell Next(std::string_view text, size_t& pos);
  // Decodes one character (a code point); advances pos.
  static uint32_t Decode(std::string_view text, size_t& pos);
  // The controller's code for a code point, or -1 when its set lacks it.
  static int RomCode(uint32_t codePoint);
  // Number of characters (cells) the text takes.
  static int Length(std::string_view text);
};
