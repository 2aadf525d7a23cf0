#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The display's character set seen from text: which character each code draws, and the
// code for each character of UTF-8 text. The controller's built-in set is ASCII from 0x20 to
// 0x7D with three exceptions (0x5C is the yen sign, 0x7E and 0x7F are arrows right and
// left), half-width katakana at 0xA1..0xDF, and Greek letters and symbols at 0xE0..0xFF.
// Codes 0..7 are the custom characters, typed as "\0".."\7".
//
// Used for every text on its way to the display (the LCD page, "lcd text", the splash
// editor's text items), so that all three show a character the same way.
class LcdCharset {
 public:
  // The code shown for a character the display lacks: the full block, which no text
  // character looks like.
  static constexpr uint8_t kReplacement = 0xFF;

  // The controller's code for a character, or -1 when its set lacks it: the mapping itself,
  // without the escapes and line breaks of typed text (so the backslash and the tilde are
  // not in it; the yen sign is 0x5C).
  static int RomCode(char32_t c);

  struct Mapped {
    std::string codes;     // one byte per character
    std::string replaced;  // the characters that became kReplacement, each once, as UTF-8
  };

  // Maps UTF-8 text in its typed form to display codes, escapes kept: line breaks and the
  // backslash pass unchanged, so that the layout and the "\0".."\7" escapes still apply to
  // the result, and the yen sign (code 0x5C, the backslash) becomes the escape "\\". A
  // byte that is not part of valid UTF-8 counts as a character the display lacks.
  static Mapped FromUtf8(std::string_view text);
  // The reverse, for text in its typed form (escapes kept, as the text boxes hold it): each
  // code as the character it draws, in UTF-8; codes 0..7 as "\0".."\7", the backslash as
  // itself (it starts an escape), U+FFFD for codes that draw nothing.
  static std::string ToUtf8(std::string_view codes);
  // The one notice for replaced characters: "Not on the display, shown as █: ü€".
  static std::string Notice(const std::string& replaced);
};
