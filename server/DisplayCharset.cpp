/*
 * Turns client text into display cells one character at a time. Decode reads one UTF-8 sequence,
 * or one raw byte taken as Latin-1 when that fails, and Next classifies the code point it gets.
 * Control code points give a default cell. A code the controller's set has is sent as that code. A
 * code point in the drawn table becomes a custom-glyph cell with a plain fallback, one in the
 * plain table becomes that letter, and anything else becomes '?'. Both tables are searched by
 * binary search, so each must stay sorted by code point. Length uses the same Decode, so its count
 * agrees with the cells Next yields.
 */
#include "server/DisplayCharset.h"

#include <algorithm>
#include <iterator>

#include "protocol/LcdCharset.h"
#include "support/Utf8.h"

namespace {

// One drawn character: the code point it stands for, the byte Next stores as the cell's code next
// to the glyph, and the glyph's eight rows.
struct DrawnEntry {
  uint32_t codePoint;
  uint8_t fallback;
  DisplayState::Glyph glyph;
};

// Glyphs the controller lacks, drawn for a custom slot; sorted by code point.
constexpr DrawnEntry kDrawn[] = {
    {0x005C, '/', {0b00000, 0b10000, 0b01000, 0b00100, 0b00010, 0b00001, 0b00000, 0}},  // backslash
    {0x007E, '-', {0b00000, 0b00000, 0b01000, 0b10101, 0b00010, 0b00000, 0b00000, 0}},  // tilde
    {0x00A3, 'L', {0b00110, 0b01001, 0b01000, 0b11100, 0b01000, 0b01000, 0b11111, 0}},  // pound
    {0x00A7, 'S', {0b01110, 0b10000, 0b01110, 0b10001, 0b01110, 0b00001, 0b01110, 0}},  // section
    {0x00A9, 'c', {0b01110, 0b10001, 0b10111, 0b11001, 0b10111, 0b10001, 0b01110, 0}},  // copyright
    {0x00B1, '+', {0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000, 0b11111, 0}},  // plus-minus
    {0x00B2, '2', {0b01100, 0b00010, 0b00100, 0b01000, 0b01110, 0b00000, 0b00000, 0}},  // superscript two
    {0x00B3, '3', {0b01100, 0b00010, 0b00100, 0b00010, 0b01100, 0b00000, 0b00000, 0}},  // superscript three
    {0x00C4, 'A', {0b01010, 0b00000, 0b01110, 0b10001, 0b11111, 0b10001, 0b10001, 0}},
    {0x00C5, 'A', {0b00100, 0b01010, 0b00100, 0b01110, 0b10001, 0b11111, 0b10001, 0}},
    {0x00C7, 'C', {0b01110, 0b10001, 0b10000, 0b10001, 0b01110, 0b00100, 0b01000, 0}},
    {0x00C9, 'E', {0b00010, 0b00100, 0b11111, 0b10000, 0b11110, 0b10000, 0b11111, 0}},
    {0x00D6, 'O', {0b01010, 0b00000, 0b01110, 0b10001, 0b10001, 0b10001, 0b01110, 0}},
    {0x00DC, 'U', {0b01010, 0b00000, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110, 0}},
    {0x00DF, 'B', {0b01100, 0b10010, 0b10010, 0b10110, 0b10001, 0b10001, 0b10110, 0}},  // sharp s
    {0x00E0, 'a', {0b01000, 0b00100, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111, 0}},
    {0x00E1, 'a', {0b00010, 0b00100, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111, 0}},
    {0x00E2, 'a', {0b00100, 0b01010, 0b01110, 0b00001, 0b01111, 0b10001, 0b01111, 0}},
    {0x00E5, 'a', {0b00100, 0b01010, 0b00100, 0b01110, 0b00001, 0b01111, 0b01111, 0}},
    {0x00E7, 'c', {0b00000, 0b01110, 0b10000, 0b10000, 0b01110, 0b00100, 0b01000, 0}},
    {0x00E8, 'e', {0b01000, 0b00100, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110, 0}},
    {0x00E9, 'e', {0b00010, 0b00100, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110, 0}},
    {0x00EA, 'e', {0b00100, 0b01010, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110, 0}},
    {0x00EB, 'e', {0b01010, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110, 0}},
    {0x00ED, 'i', {0b00010, 0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b01110, 0}},
    {0x00F3, 'o', {0b00010, 0b00100, 0b01110, 0b10001, 0b10001, 0b10001, 0b01110, 0}},
    {0x00F8, 'o', {0b00000, 0b00001, 0b01110, 0b10011, 0b10101, 0b11001, 0b01110, 0}},
    {0x00FA, 'u', {0b00010, 0b00100, 0b10001, 0b10001, 0b10001, 0b10011, 0b01101, 0}},
    {0x20AC, 'E', {0b00110, 0b01001, 0b11100, 0b01000, 0b11100, 0b01001, 0b00110, 0}},  // euro
};

struct PlainEntry {
  uint32_t codePoint;
  char plain;
};

// Fallbacks for characters neither the controller nor the drawn set has.
constexpr PlainEntry kPlain[] = {
    {0x00C0, 'A'}, {0x00C1, 'A'}, {0x00C2, 'A'}, {0x00C3, 'A'}, {0x00C8, 'E'}, {0x00CA, 'E'}, {0x00CB, 'E'},
    {0x00CC, 'I'}, {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'}, {0x00D1, 'N'}, {0x00D2, 'O'}, {0x00D3, 'O'},
    {0x00D4, 'O'}, {0x00D5, 'O'}, {0x00D8, 'O'}, {0x00D9, 'U'}, {0x00DA, 'U'}, {0x00DB, 'U'}, {0x00DD, 'Y'},
    {0x00E3, 'a'}, {0x00E6, 'a'}, {0x00EC, 'i'}, {0x00EE, 'i'}, {0x00EF, 'i'}, {0x00F2, 'o'}, {0x00F4, 'o'},
    {0x00F5, 'o'}, {0x00F9, 'u'}, {0x00FB, 'u'}, {0x00FD, 'y'}, {0x00FF, 'y'}, {0x2013, '-'}, {0x2014, '-'},
    {0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'}, {0x2026, '.'},
};

// Binary search over a table sorted ascending by codePoint. lower_bound finds the first entry not
// below the key, and a pointer is returned only when that entry matches exactly; otherwise the
// result is null. It serves both tables because each has a codePoint member. Example: 0x00A4 lands
// on the 0x00A7 entry, which does not match, so the result is null.
template <typename Table>
auto Find(const Table& table, uint32_t codePoint) {
  auto found = std::lower_bound(std::begin(table), std::end(table), codePoint,
                                [](const auto& entry, uint32_t value) { return entry.codePoint < value; });
  return (found != std::end(table) && found->codePoint == codePoint) ? &*found : nullptr;
}

}  // namespace

// The lead byte is read before Utf8::Next advances pos, so when Next reports kInvalid that single
// byte itself becomes the code point. For example, a stray 0xE9 becomes U+00E9. pos must be below
// text.size(), because text[pos] is read unchecked.
uint32_t DisplayCharset::Decode(std::string_view text, size_t& pos) {
  const uint8_t lead = static_cast<uint8_t>(text[pos]);
  const char32_t c = Utf8::Next(text, pos);
  return c == Utf8::kInvalid ? lead : c;  // a byte that is not UTF-8 is taken as Latin-1
}

// The controller's set is the one every text to the display uses.
int DisplayCharset::RomCode(uint32_t codePoint) { return LcdCharset::RomCode(static_cast<char32_t>(codePoint)); }

// The order of the checks sets the precedence: the controller's own code beats a drawn glyph, and
// a drawn glyph beats a plain substitute. Only the drawn branch sets custom, glyph and kRankText;
// the other branches change nothing but code.
Canvas::Cell DisplayCharset::Next(std::string_view text, size_t& pos) {
  const uint32_t codePoint = Decode(text, pos);
  Canvas::Cell cell;
  // C0 controls (below 0x20) and DEL with the C1 range (0x7F..0x9F) return the cell untouched.
  if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return cell;  // control: blank
  // A negative RomCode means the controller lacks the character, so the narrowing cast only
  // happens after the check.
  if (const int code = RomCode(codePoint); code >= 0) {
    cell.code = static_cast<uint8_t>(code);
    return cell;
  }
  if (const DrawnEntry* drawn = Find(kDrawn, codePoint)) {
    cell.code = drawn->fallback;
    cell.custom = true;
    cell.glyph = drawn->glyph;
    cell.rank = Canvas::kRankText;
    return cell;
  }
  if (const PlainEntry* plain = Find(kPlain, codePoint)) {
    cell.code = static_cast<uint8_t>(plain->plain);
    return cell;
  }
  // Unknown to the controller and to both tables, for example U+4E2D, so the cell shows '?'.
  cell.code = '?';
  return cell;
}

// Counts one per Decode call. A multi-byte UTF-8 sequence therefore counts once and each invalid
// byte counts once: "né" in UTF-8 is three bytes but counts 2.
int DisplayCharset::Length(std::string_view text) {
  int count = 0;
  for (size_t pos = 0; pos < text.size(); ++count) Decode(text, pos);
  return count;
}
