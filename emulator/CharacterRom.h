#pragma once

#include <array>
#include <cstdint>

// The display controller's built-in character set, for drawing the display as the module
// shows it. Glyphs use the custom-character layout: eight rows, top row first, bit 4 the
// leftmost pixel; the eighth row is the cursor line and is blank in every built-in glyph.
class CharacterRom {
 public:
  using Glyph = std::array<uint8_t, 8>;
  using CustomGlyphs = std::array<Glyph, 8>;

  // The built-in glyph of a code; blank where the controller has none (0x00..0x1F and
  // 0x80..0x9F). 0x5C is the yen sign and 0x7E/0x7F are arrows, as on the controller.
  static Glyph BuiltIn(uint8_t code);
  // Codes 0x00..0x0F show the eight custom characters (0x08..0x0F repeat 0x00..0x07).
  static bool IsCustom(uint8_t code) { return code < 0x10; }
  // What the display shows for a code, given the current custom characters.
  static Glyph Displayed(uint8_t code, const CustomGlyphs& custom);
};
