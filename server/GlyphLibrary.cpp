/*
 * Draws bars, big digits and named icons onto a canvas. Where the controller has a fitting
 * character, such as its full block or its left and right arrows, that code is put directly. Every
 * other shape goes in as a custom glyph with a fallback byte and a rank: widget rank for drawings,
 * heartbeat rank for the heart. Icons are looked up by case-insensitive name in one table, which
 * also supplies the heartbeat's two hearts.
 */
#include "server/GlyphLibrary.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

using Glyph = DisplayState::Glyph;

// Builds a glyph whose rows first..last, inclusive, hold pattern and whose other rows are zero.
// For example, Rows(0x1F, 5, 7) fills the bottom three rows.
Glyph Rows(uint8_t pattern, int first, int last) {
  Glyph glyph{};
  for (int r = first; r <= last; ++r) glyph[static_cast<size_t>(r)] = pattern;
  return glyph;
}

// Big digits from three parts: upper bar, lower bar and the full block; the colon's dot.
const Glyph kUpper = Rows(0x1F, 0, 2);
const Glyph kLower = Rows(0x1F, 5, 7);
const Glyph kDot = {0, 0, 0b01110, 0b01110, 0b01110, 0, 0, 0};

// 'F' full block, 'U' upper bar, 'L' lower bar, ' ' blank; four rows of three cells.
constexpr const char* kDigits[10] = {
    "FUF" "F F" "F F" "FLF",  // 0
    "UF " " F " " F " "LFL",  // 1
    "UUF" "LLF" "FUU" "FLL",  // 2
    "UUF" "LLF" "UUF" "LLF",  // 3
    "F F" "FLF" "UUF" "  F",  // 4
    "FUU" "FLL" "UUF" "LLF",  // 5
    "FUU" "FLL" "FUF" "FLF",  // 6
    "UUF" "  F" "  F" "  F",  // 7
    "FUF" "FLF" "FUF" "FLF",  // 8
    "FUF" "FLF" "UUF" "LLF",  // 9
};

// A nonzero rom makes Icon put that code directly and ignore glyph; otherwise fallback is the byte
// that goes with the drawn glyph.
struct IconEntry {
  const char* name;
  uint8_t rom;  // the controller's character, or 0 when drawn
  Glyph glyph;
  uint8_t fallback;
};

const IconEntry kIcons[] = {
    {"BLOCK_FILLED", 0xFF, {}, 0xFF},
    {"HEART_OPEN", 0, {0, 0b01010, 0b10101, 0b10001, 0b01010, 0b00100, 0, 0}, '#'},
    {"HEART_FILLED", 0, {0, 0b01010, 0b11111, 0b11111, 0b01110, 0b00100, 0, 0}, '#'},
    {"ARROW_UP", 0, {0b00100, 0b01110, 0b10101, 0b00100, 0b00100, 0b00100, 0, 0}, '^'},
    {"ARROW_DOWN", 0, {0b00100, 0b00100, 0b00100, 0b10101, 0b01110, 0b00100, 0, 0}, 'v'},
    {"ARROW_LEFT", 0x7F, {}, '<'},
    {"ARROW_RIGHT", 0x7E, {}, '>'},
    {"CHECKBOX_OFF", 0, {0, 0b11111, 0b10001, 0b10001, 0b10001, 0b11111, 0, 0}, 'N'},
    {"CHECKBOX_ON", 0, {0b00001, 0b11111, 0b10011, 0b10101, 0b11001, 0b11111, 0, 0}, 'Y'},
    {"CHECKBOX_GRAY", 0, {0, 0b11111, 0b10101, 0b11011, 0b10101, 0b11111, 0, 0}, 'o'},
    {"SELECTOR_AT_LEFT", 0, {0b10000, 0b11000, 0b11100, 0b11110, 0b11100, 0b11000, 0b10000, 0}, '>'},
    {"SELECTOR_AT_RIGHT", 0, {0b00001, 0b00011, 0b00111, 0b01111, 0b00111, 0b00011, 0b00001, 0}, '<'},
    {"ELLIPSIS", 0, {0, 0, 0, 0, 0, 0, 0b10101, 0}, '.'},
    {"STOP", 0, {0, 0b11111, 0b11111, 0b11111, 0b11111, 0b11111, 0, 0}, 's'},
    {"PAUSE", 0, {0, 0b11011, 0b11011, 0b11011, 0b11011, 0b11011, 0, 0}, 'p'},
    {"PLAY", 0, {0b01000, 0b01100, 0b01110, 0b01111, 0b01110, 0b01100, 0b01000, 0}, '>'},
    {"PLAYR", 0, {0b00010, 0b00110, 0b01110, 0b11110, 0b01110, 0b00110, 0b00010, 0}, '<'},
    {"FF", 0, {0b10100, 0b11010, 0b11101, 0b11010, 0b10100, 0, 0, 0}, '>'},
    {"FR", 0, {0b00101, 0b01011, 0b10111, 0b01011, 0b00101, 0, 0, 0}, '<'},
    {"NEXT", 0, {0b10001, 0b11001, 0b11101, 0b11001, 0b10001, 0, 0, 0}, '>'},
    {"PREV", 0, {0b10001, 0b10011, 0b10111, 0b10011, 0b10001, 0, 0, 0}, '<'},
    {"REC", 0, {0, 0b01110, 0b11111, 0b11111, 0b11111, 0b01110, 0, 0}, 'o'},
};

// Clients write icon names in any case.
const IconEntry* FindIcon(const std::string& name) {
  for (const IconEntry& icon : kIcons) {
    const std::string_view known = icon.name;
    // Only the client's name is uppercased, then compared with the table's uppercase names.
    // Because std::equal is given both ranges, the lengths must also match, so "heart" does not
    // match "HEART_OPEN".
    if (std::equal(name.begin(), name.end(), known.begin(), known.end(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
        })) {
      return &icon;
    }
  }
  return nullptr;
}

}  // namespace

void GlyphLibrary::HorizontalBar(Canvas& canvas, int x, int y, int pixels) {
  // Five pixels per cell: 12 pixels give two full blocks and then a cell with 2 columns lit.
  for (int cell = 0; pixels > 0; ++cell, pixels -= 5) {
    if (pixels >= 5) {
      canvas.Put(x + cell, y, kFullBlock);
      continue;
    }
    // Lights the leftmost `pixels` columns. For 2, 0x1F << 3 masked with 0x1F is 0b11000. The
    // fallback is a full block from 3 columns up, and a blank below that.
    const uint8_t columns = static_cast<uint8_t>((0x1F << (5 - pixels)) & 0x1F);
    canvas.PutGlyph(x + cell, y, Rows(columns, 0, 6), pixels >= 3 ? kFullBlock : ' ', Canvas::kRankWidget);
  }
}

void GlyphLibrary::VerticalBar(Canvas& canvas, int x, int y, int pixels) {
  // Grows upward from row y at 8 pixels per cell. A remainder of 3 lights rows 5..7, the bottom of
  // the cell, and the fallback is a full block from 4 pixels up.
  for (int cell = 0; pixels > 0; ++cell, pixels -= 8) {
    if (pixels >= 8) {
      canvas.Put(x, y - cell, kFullBlock);
      continue;
    }
    canvas.PutGlyph(x, y - cell, Rows(0x1F, 8 - pixels, 7), pixels >= 4 ? kFullBlock : ' ', Canvas::kRankWidget);
  }
}

void GlyphLibrary::BigDigit(Canvas& canvas, int x, int digit) {
  // 10 draws the colon: dot glyphs in rows 1 and 2 with 0xA5 as their fallback, and blanks in rows
  // 0 and 3.
  if (digit == 10) {
    for (int row = 0; row < 4; ++row) {
      if (row == 1 || row == 2) {
        canvas.PutGlyph(x, row, kDot, 0xA5, Canvas::kRankWidget);
      } else {
        canvas.Put(x, row, ' ');
      }
    }
    return;
  }
  if (digit < 0 || digit > 9) return;
  // Each shape is 12 characters, three per row, indexed row * 3 + col. A big digit always covers
  // rows 0..3 of the canvas.
  const char* shape = kDigits[digit];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      switch (shape[row * 3 + col]) {
        case 'F': canvas.Put(x + col, row, kFullBlock); break;
        case 'U': canvas.PutGlyph(x + col, row, kUpper, '-', Canvas::kRankWidget); break;
        case 'L': canvas.PutGlyph(x + col, row, kLower, '_', Canvas::kRankWidget); break;
        default: canvas.Put(x + col, row, ' '); break;
      }
    }
  }
}

// canonical is written only on success.
bool GlyphLibrary::IconName(const std::string& name, std::string& canonical) {
  const IconEntry* icon = FindIcon(name);
  if (!icon) return false;
  canonical = icon->name;
  return true;
}

bool GlyphLibrary::Icon(Canvas& canvas, int x, int y, const std::string& name) {
  const IconEntry* icon = FindIcon(name);
  if (!icon) return false;
  if (icon->rom) {
    canvas.Put(x, y, icon->rom);
  } else {
    canvas.PutGlyph(x, y, icon->glyph, icon->fallback, Canvas::kRankWidget);
  }
  return true;
}

void GlyphLibrary::Heart(Canvas& canvas, int x, int y, bool filled) {
  // Both heart names are in kIcons, so this lookup is never null.
  const IconEntry* icon = FindIcon(filled ? "HEART_FILLED" : "HEART_OPEN");
  canvas.PutGlyph(x, y, icon->glyph, icon->fallback, Canvas::kRankHeartbeat);
}
