/*
 * Writes a list of splash items back out in the text form that SplashSourceReader reads, one line
 * per item, and saves it to a file. Partners first pairs each cycle start with its stop the way
 * brackets nest; paired ones become 'repeat N {' and '}' with the lines between them indented by
 * two spaces, unpaired ones the start-block and stop-block forms. Values are written so that
 * reading them back gives the same items: delays in msec, positions 1-based, waits and timing only
 * where they differ from the usual values, and text quoted with an escape for any code that a
 * character would not read back as.
 */
#include "splash/SplashSourceWriter.h"

#include <cstdio>
#include <vector>

#include "protocol/LcdCharset.h"
#include "splash/SplashRecords.h"
#include "splash/SplashText.h"
#include "support/SaveFile.h"
#include "support/Utf8.h"

namespace {

// The timer delay value that is written as 'timer forever'.
constexpr int32_t kForever = 0xFFFF;

// Only the low byte is shown: 0x1C5 writes as "0xC5".
std::string Hex(int32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value & 0xFF));
  return text;
}

// The character a code draws when it is the only code that character maps to.
std::string Drawn(uint8_t code) {
  // Code DF is the half-width semi-voiced mark, and also what the display has for the
  // degree sign: "20°C" reads better than "20ﾟC".
  if (code == LcdCharset::RomCode(U'°')) return "°";
  // The code is turned into its character and kept only if it is a single character that maps back
  // to the same code; otherwise Quote writes \xHH, so reading the text back gives the same code.
  const std::string shown =
      LcdCharset::ToUtf8(std::string_view(reinterpret_cast<const char*>(&code), 1));
  size_t at = 0;
  const char32_t character = Utf8::Next(shown, at);
  if (at != shown.size() || character == Utf8::kInvalid) return {};
  return LcdCharset::RomCode(character) == code ? shown : std::string();
}

std::string Timing(const SplashItem& item) {
  // A default item gives the usual values; only those that differ are written, with the keywords
  // ReadTiming takes.
  const SplashItem usual;
  std::string text;
  if (item.instrWait != usual.instrWait)
    text += " instruction-wait " + std::to_string(item.instrWait);
  if (item.instrFlags != usual.instrFlags)
    text += " instruction-flags " + std::to_string(item.instrFlags);
  if (item.dataWait != usual.dataWait) text += " data-wait " + std::to_string(item.dataWait);
  if (item.dataFlags != usual.dataFlags) text += " data-flags " + std::to_string(item.dataFlags);
  return text;
}

std::string Leds(int32_t mask) {
  std::string digits;
  // LED1, bit 0, is written first: mask 0x03 gives "11000000".
  for (int led = 0; led < 8; ++led) digits += (mask >> led) & 1 ? '1' : '0';
  return digits;
}

std::string CommandLine(const SplashItem& item) {
  std::string text = "command";
  if (item.flags != 0) text += " flags " + std::to_string(item.flags);
  const int32_t count = SplashRecords::CommandCount(item);
  std::string names;
  for (int32_t k = 0; k < count; ++k) {
    text += k == 0 ? " " : ", ";
    text += Hex(item.instructions[k]);
    // 100 is the reader's default wait, so it is left out.
    if (item.waits[k] != 100) text += " wait " + std::to_string(item.waits[k]);
    names += k == 0 ? "" : ", ";
    names += SplashText::InstructionName(static_cast<uint8_t>(item.instructions[k]));
  }
  // The names the editor's list gives them, for a reader who does not know the codes.
  return count == 0 ? text : text + "  # " + names;
}

// A glyph row: 5 pixels, or 8 when the bits above the pixels are set.
std::string GlyphRow(uint8_t bits) {
  // Any bit above the low five makes the row eight wide: 0x11 gives "#...#" and 0xE0 gives
  // "###.....".
  const int width = bits > 0x1F ? 8 : 5;
  std::string row;
  for (int bit = width - 1; bit >= 0; --bit) row += (bits >> bit) & 1 ? '#' : '.';
  return row;
}

// Each stop's start by bracket matching, as the editor pairs them; -1 for a marker
// without a partner.
std::vector<int> Partners(const SplashItemList& items) {
  std::vector<int> partner(static_cast<size_t>(items.Count()), -1);
  std::vector<int> open;
  // Starts wait on a stack and each stop takes the nearest open start; starts still on the stack
  // at the end, and stops met with an empty stack, stay -1.
  for (int i = 0; i < items.Count(); ++i) {
    if (items.ItemAt(i).kind == CycleStart) {
      open.push_back(i);
    } else if (items.ItemAt(i).kind == CycleStop && !open.empty()) {
      partner[static_cast<size_t>(i)] = open.back();
      partner[static_cast<size_t>(open.back())] = i;
      open.pop_back();
    }
  }
  return partner;
}

}  // namespace

std::string SplashSourceWriter::Quote(const uint8_t* codes, size_t length) {
  std::string text = "\"";
  for (size_t i = 0; i < length; ++i) {
    const uint8_t code = codes[i];
    // Codes 0–7 are the custom characters and are written as \0–\7, never as the control
    // characters they would otherwise be.
    if (code <= 7) {
      text += '\\';
      text += static_cast<char>('0' + code);
    } else if (code == '\\' || code == '"') {
      text += '\\';
      text += static_cast<char>(code);
    } else if (std::string drawn = Drawn(code); !drawn.empty()) {
      text += drawn;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", code);
      text += escape;
    }
  }
  return text + "\"";
}

std::string SplashSourceWriter::Write(const SplashItemList& items) {
  std::string text = "# vorlix4x20 splash script: one item a line (docs/splash-format.md)\n";
  // indent grows by two spaces after each paired start and shrinks before its stop; a paired stop
  // always comes after its start, so there are two spaces to remove.
  const std::vector<int> partner = Partners(items);
  std::string indent;
  for (int i = 0; i < items.Count(); ++i) {
    const SplashItem& item = items.ItemAt(i);
    const bool paired = partner[static_cast<size_t>(i)] >= 0;
    if (item.kind == CycleStop && paired) indent.resize(indent.size() - 2);
    std::string line;
    switch (item.kind) {
      case Brightness:
        line = "backlight " + std::to_string(item.level);
        break;
      case Contrast:
        line = "contrast " + std::to_string(item.level);
        break;
      case Text:
        line = "text " + std::to_string(item.row + 1) + ":" + std::to_string(item.column + 1) +
               " " + Quote(item.text, static_cast<size_t>(SplashRecords::TextLength(item))) +
               Timing(item);
        break;
      case Timer:
        line = item.delay == kForever ? "timer forever"
                                      : "timer " + std::to_string(item.delay * 100) + " msec";
        break;
      case Command:
        line = CommandLine(item);
        break;
      case Led:
        line = "leds " + Leds(item.mask);
        break;
      case Font:
        line = "font " + std::to_string(item.character) + Timing(item);
        // The eight rows follow on their own lines, two spaces deeper than the font line; ReadFont
        // skips leading blanks, so the indent does not change what is read.
        for (uint8_t row : item.glyph) line += "\n" + indent + "  " + GlyphRow(row);
        break;
      case CycleStart:
        // Only a paired start gets the brace form, since the reader needs every '{' closed by a
        // '}'.
        line = paired ? "repeat " + std::to_string(item.repeatCount) + " {"
                      : "start-block " + std::to_string(item.repeatCount);
        break;
      case CycleStop:
        line = paired ? "}" : "stop-block";
        break;
      default:
        continue;  // no record: nothing in the image either
    }
    text += indent + line + "\n";
    if (item.kind == CycleStart && paired) indent += "  ";
  }
  return text;
}

std::string SplashSourceWriter::Save(const SplashItemList& items, const std::string& fileName) {
  const std::string text = Write(items);
  SaveFile file(fileName);
  // Each step runs only if the one before succeeded; the first failure's description is returned,
  // and an empty string means the file was saved.
  if (!file.Open() || !file.Write(text.data(), text.size()) || !file.Commit())
    return file.Problem();
  return {};
}
