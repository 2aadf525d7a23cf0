#include "protocol/LcdCharset.h"

#include <gtest/gtest.h>

#include "emulator/CharacterRom.h"
#include "protocol/HIDVorlix4x20.h"

namespace {

TEST(LcdCharsetTest, TextBecomesTheCodesTheDisplayDraws) {
  struct Case {
    const char* text;  // UTF-8, typed form
    std::string codes;
    std::string replaced;
  };
  const Case cases[] = {
      {"Hello, world!", "Hello, world!", ""},
      {"a\\1b\\\\c\r\n", "a\\1b\\\\c\r\n", ""},  // escapes and line breaks are left to the layout
      {"\u00e4\u00f6\u00fc\u00b0", "\xE1\xEF\xF5\xDF", ""},
      {"\u03b1\u03c0\u03a9\u2192\u2190", "\xE0\xF7\xF4\x7E\x7F", ""},
      {"\uff71\uff72", "\xB1\xB2", ""},                  // half-width katakana
      {"\u00a5", "\\\\", ""},                            // the yen sign is code 5C, an escaped backslash
      {"~", "\xFF", "~"},                                // 7E draws an arrow, not a tilde
      {"\u00fcn\u00ef", "\xF5n\xFF", "\u00ef"},          // u umlaut is there, i diaeresis is not
      {"\u20ac1 \u20ac2 \u00e9", "\xFF" "1 \xFF" "2 \xFF", "\u20ac\u00e9"},  // each named once
      {"a\tb", "a\xFF" "b", "\\x09"},                    // a control character by its byte
      {"\xC3(", "\xFF(", "\\xC3"},                       // broken UTF-8 by its byte
      {"\xF0\x9F\x98\x80", "\xFF", "\xF0\x9F\x98\x80"},  // beyond the basic plane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const LcdCharset::Mapped mapped = LcdCharset::FromUtf8(c.text);
    EXPECT_EQ(mapped.codes, c.codes);
    EXPECT_EQ(mapped.replaced, c.replaced);
  }
  EXPECT_EQ(LcdCharset::Notice("\u00ef"), "Not on the display, shown as \u2588: \u00ef");
}

TEST(LcdCharsetTest, EveryCodeThatDrawsSomethingReadsBackAsItsCharacter) {
  // From code to text and back gives the code again, for every code the character set
  // draws; codes without a glyph read as the replacement character.
  for (int code = 0x20; code <= 0xFF; ++code) {
    SCOPED_TRACE(code);
    const std::string single(1, static_cast<char>(code));
    const std::string text = LcdCharset::ToUtf8(single);
    const bool draws = CharacterRom::BuiltIn(static_cast<uint8_t>(code)) != CharacterRom::Glyph{} || code == 0x20;
    if (code == 0x5C) {
      EXPECT_EQ(text, "\\");  // the escape character of typed text
    } else if (code == 0xE7 || code == 0xE9 || code == 0xEA || code == 0xEB || code == 0xF0 || code == 0xF1 ||
               code == 0xF8 || code == 0xF9) {
      EXPECT_NE(text, "\uFFFD");  // look-alikes: g, j, p, q, y with descenders and the like
    } else if (!draws || code == 0xA0 || code == 0xFE) {
      EXPECT_EQ(text, "\uFFFD");
    } else {
      EXPECT_EQ(LcdCharset::FromUtf8(text).codes, single) << text;
    }
  }
  EXPECT_EQ(LcdCharset::ToUtf8(std::string("\x01x\x07", 3)), "\\1x\\7");
}

TEST(LcdCharsetTest, CutTextIsNoticed) {
  const std::string row(20, 'x');
  struct Case {
    const char* name;
    std::string text;
    bool cut;
  };
  const Case cases[] = {
      {"four full rows", row + row + row + row, false},
      {"four rows and a line break", row + row + row + row + "\r\n", false},
      {"one character more", row + row + row + row + "y", true},
      {"a fifth line", "a\nb\nc\nd\ne", true},
      {"a hundred characters", std::string(100, 'z'), true},
      {"a custom character in the last place", row + row + row + std::string(19, 'x') + "\\1", false},
      {"short", "hello", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenTextCut(c.text), c.cut) << c.name;
}

}  // namespace
