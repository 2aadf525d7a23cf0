/*
 * Turns the text of a splash script into splash items, or stops at the first mistake with its
 * line, column and message. The Reader splits the text into lines once, then Line takes them in
 * order: Scan cuts a line into tokens, Peek and Take walk them, and the Read* helpers each consume
 * the tokens of one part and either fill an item or call Fail. Fail records the mistake in result
 * and makes every caller return false up to Run. A font reads its eight pixel rows straight from
 * the lines that follow, so next moves on past them. Repeat braces and start/stop blocks share one
 * depth count, and blocks and braceDepths remember the open braces so that only '}' closes them.
 */
#include "splash/SplashSourceReader.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "protocol/LcdCharset.h"
#include "splash/SequenceGenerator.h"
#include "splash/SplashBlocks.h"
#include "splash/SplashRecords.h"
#include "support/ParseNumber.h"
#include "support/Utf8.h"

namespace {

// Scan ends every line's list with exactly one kEnd token, at the line's end or at a '#' outside a
// quoted text.
struct Token {
  enum Kind { kWord, kString, kOpen, kClose, kComma, kEnd };
  Kind kind = kEnd;
  std::string text;            // a word as written
  std::vector<uint8_t> bytes;  // a string's display codes
  int column = 0;              // of its first character
  int characters = 0;          // a string's characters between the quotes
};

// Columns count characters, not bytes: what an editor shows.
int ColumnOf(std::string_view line, size_t offset) {
  // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) start a character. In "aéb", where
  // é takes two bytes, offset 3 gives column 3, the column of b.
  int column = 1;
  for (size_t i = 0; i < offset && i < line.size(); ++i) {
    if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// What a token is called in a message.
std::string Shown(const Token& token) {
  switch (token.kind) {
    case Token::kWord:
      return Quoted(token.text);
    case Token::kString:
      return "a quoted text";
    case Token::kOpen:
      return "'{'";
    case Token::kClose:
      return "'}'";
    case Token::kComma:
      return "','";
    case Token::kEnd:
      return "the end of the line";
  }
  return "";
}

// Decimal or 0x hexadecimal, as the text form writes numbers; the command line's bare
// "x2000" is not one of the script's forms.
std::optional<int64_t> NumberOf(const std::string& text) {
  if (!text.empty() && (text[0] == 'x' || text[0] == 'X')) return std::nullopt;
  const std::optional<uint32_t> number = ParseNumber(text);
  if (!number) return std::nullopt;
  // Widened to 64 bits so that the callers' range checks, such as 0–65535, compare the whole
  // value.
  return *number;
}

// Holds all the state of one reading; Run is called once on a freshly built Reader.
class Reader {
 public:
  // The lines are views into text, so the text must outlive the Reader; Read runs the Reader at
  // once, so it does.
  explicit Reader(std::string_view text) {
    // A UTF-8 byte order mark is skipped so that it does not become part of the first word.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // A line break ends a line; it does not start another one.
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      // CR LF line ends leave no '\r' in the line.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(line);
      // For "a\nb\n", start becomes 4, the text's size, so the loop stops with two lines rather
      // than three; empty text gives no lines.
      start = end + 1;
    }
  }

  SplashSourceReader::Result Run() {
    // Mostly one item a line: the list grows once, not item by item.
    result.items.reserve(lines.size());
    result.places.reserve(lines.size());
    while (next < lines.size()) {
      // Line returns false only after Fail has filled result with the mistake, so result is
      // returned as it stands, with ok still false.
      if (!Line()) return result;
    }
    // Only braces are checked here; blocks holds an entry for each '{' still open, and the
    // innermost one is named.
    if (!blocks.empty()) {
      const Block& open = blocks.back();
      return Fail(
          open.line, open.column,
          "the repeat block opened here is not closed: '}' expected before the end of the file");
    }
    // ok is set only after every line was read and every brace closed.
    result.ok = true;
    return result;
  }

 private:
  struct Block {
    int line;
    int column;
  };

  // Returns a copy of result so Run can return it directly; the two-argument form below uses the
  // current line and returns false for the Read* helpers to pass up.
  SplashSourceReader::Result Fail(int line, int column, const std::string& what) {
    result.ok = false;
    result.line = line;
    result.column = column;
    result.what = what;
    return result;
  }
  bool Fail(int column, const std::string& what) {
    Fail(lineNumber, column, what);
    return false;
  }
  // Expected(token, "'msec'") on a comma gives "'msec' expected, not ','".
  bool Expected(const Token& token, const std::string& what) {
    return Fail(token.column, what + " expected, not " + Shown(token));
  }

  void Add(const SplashItem& item, int column) {
    result.items.push_back(item);
    // The place is the current lineNumber with the column of the item's first word; items expanded
    // from one fade or scroll line all share that place.
    result.places.push_back({lineNumber, column});
  }

  // --- the tokens of one line ---

  bool Scan(std::string_view line) {
    // position goes back to the first token; the previous line's tokens are dropped.
    tokens.clear();
    position = 0;
    size_t i = 0;
    // Columns counted on from the token before: a long line costs no more than its length.
    size_t counted = 0;
    int column = 1;
    while (true) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      Token token;
      // Adds the characters between the previous token's start and this one; for the first token
      // counted is 0, so the column is 1 plus the leading blanks.
      column += ColumnOf(line.substr(counted), i - counted) - 1;
      counted = i;
      token.column = column;
      // A '#' ends the tokens here and also ends a word below, so "backlight 5#x" reads as
      // backlight 5 followed by a comment.
      if (i >= line.size() || line[i] == '#') {
        tokens.push_back(token);
        return true;
      }
      const char c = line[i];
      if (c == '{' || c == '}' || c == ',') {
        token.kind = c == '{' ? Token::kOpen : c == '}' ? Token::kClose : Token::kComma;
        ++i;
      } else if (c == '"') {
        token.kind = Token::kString;
        // A string mistake has already been reported with its column; the false goes up through
        // Line.
        if (!ScanString(line, i, token)) return false;
      } else {
        token.kind = Token::kWord;
        const size_t start = i;
        // A word runs up to the next blank or punctuation, so "3:5" and "0x20" are single words
        // while "a,b" is a, comma, b.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"' &&
               line[i] != '{' && line[i] != '}' && line[i] != ',' && line[i] != '#') {
          ++i;
        }
        token.text = std::string(line.substr(start, i - start));
      }
      tokens.push_back(std::move(token));
    }
  }

  // A quoted text: UTF-8 characters of the display's set and the escapes \0..\7 (custom
  // characters), \\ (code 5C, the yen sign), \" and \xHH (any code).
  bool ScanString(std::string_view line, size_t& i, Token& token) {
    // open is the index of the opening quote, kept for the message when no closing quote follows;
    // a text never continues onto the next line.
    const size_t open = i++;
    while (true) {
      if (i >= line.size()) {
        return Fail(ColumnOf(line, open), "the text's closing '\"' is missing");
      }
      const size_t at = i;
      const char c = line[i];
      if (c == '"') {
        ++i;
        return true;
      }
      // An escape counts as one character, however many bytes it takes.
      ++token.characters;
      if (c == '\\') {
        // A backslash at the very end of the line reads its escape as '\0', which matches none of
        // the forms and fails.
        const char e = i + 1 < line.size() ? line[i + 1] : '\0';
        if (e >= '0' && e <= '7') {
          // \3 gives code 3, the custom character 3, not the digit '3'.
          token.bytes.push_back(static_cast<uint8_t>(e - '0'));
          i += 2;
        } else if (e == '\\' || e == '"') {
          token.bytes.push_back(static_cast<uint8_t>(e));
          i += 2;
        } else if (e == 'x' && i + 3 < line.size() &&
                   std::isxdigit(static_cast<unsigned char>(line[i + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(line[i + 3]))) {
          // Both digits were checked to be hexadecimal, so NumberOf always yields a value here,
          // 0x00–0xFF.
          token.bytes.push_back(
              static_cast<uint8_t>(*NumberOf("0x" + std::string(line.substr(i + 2, 2)))));
          i += 4;
        } else {
          return Fail(ColumnOf(line, at),
                      "an escape \\0–\\7, \\\\, \\\" or \\xHH expected after '\\'");
        }
        continue;
      }
      // Utf8::Next moves i past the whole character, so raw holds all of its bytes for the
      // message.
      const char32_t character = Utf8::Next(line, i);
      const std::string raw(line.substr(at, i - at));
      if (character == Utf8::kInvalid) return Fail(ColumnOf(line, at), "a byte that is not UTF-8");
      // A negative code means the character has no place in the display's character set.
      const int code = LcdCharset::RomCode(character);
      if (code < 0) {
        return Fail(ColumnOf(line, at),
                    Quoted(raw) + " is not on the display: write its code as \\xHH");
      }
      token.bytes.push_back(static_cast<uint8_t>(code));
    }
  }

  const Token& Peek() const { return tokens[position]; }
  // Copies the token and stops at the last one, the kEnd, so taking on past a line's end keeps
  // giving kEnd.
  Token Take() {
    Token token = tokens[position];
    if (position + 1 < tokens.size()) ++position;
    return token;
  }
  bool TakeWord(const char* word) {
    // Only a word spelled exactly as given is taken; anything else is left for the next check.
    if (Peek().kind != Token::kWord || Peek().text != word) return false;
    Take();
    return true;
  }
  bool ExpectWord(const char* word) {
    if (TakeWord(word)) return true;
    return Expected(Peek(), Quoted(word));
  }

  // A number within low..high; `name` says what it is in the message ("contrast level").
  bool ReadNumber(const std::string& name, int64_t low, int64_t high, int32_t& value) {
    // The token is taken even when it is not a number; any failure ends the reading, so the
    // position does not matter then.
    const Token token = Take();
    if (token.kind != Token::kWord) return Expected(token, "the " + name + " (a number)");
    const std::optional<int64_t> number = NumberOf(token.text);
    if (!number) return Expected(token, "the " + name + " (a number)");
    // low and high are both inclusive.
    if (*number < low || *number > high) {
      return Fail(token.column, name + " " + token.text + " is outside " + std::to_string(low) +
                                    "–" + std::to_string(high));
    }
    value = static_cast<int32_t>(*number);
    return true;
  }

  // "N msec" in steps of 100 ms, for low..high steps.
  bool ReadDelay(const std::string& name, int64_t low, int64_t high, int32_t& steps) {
    const Token token = Take();
    const std::optional<int64_t> number =
        token.kind == Token::kWord ? NumberOf(token.text) : std::nullopt;
    if (!number) return Expected(token, "the " + name + " in msec");
    // The unit is checked before the value, so "150 ms" fails as no multiple of 100, while "150"
    // alone fails on the missing unit.
    if (!TakeWord("msec") && !TakeWord("ms")) return Expected(Peek(), "'msec' after the " + name);
    if (*number % 100 != 0) {
      return Fail(token.column, name + " " + token.text + " msec is not a multiple of 100 msec");
    }
    if (*number < low * 100 || *number > high * 100) {
      return Fail(token.column, name + " " + token.text + " msec is outside " +
                                    std::to_string(low * 100) + "–" + std::to_string(high * 100) +
                                    " msec");
    }
    // "1500 msec" gives 15 steps; the bounds are in steps, so 1..1000 allows 100–100000 msec.
    steps = static_cast<int32_t>(*number / 100);
    return true;
  }

  bool ReadText(Token& text, int limit) {
    text = Take();
    if (text.kind != Token::kString) return Expected(text, "a quoted text");
    // The limit counts display codes, so an escape such as \x41 or a multibyte UTF-8 character
    // counts as one.
    if (static_cast<int>(text.bytes.size()) > limit) {
      return Fail(text.column, "a text of " + std::to_string(text.bytes.size()) +
                                   " characters is longer than " + std::to_string(limit));
    }
    return true;
  }

  // Eight digits 0 and 1, LED1 first, or a mask (bit 0 is LED1).
  bool ReadLeds(int32_t& mask) {
    const Token token = Take();
    // Exactly eight 0/1 digits are always taken as LED digits, never as a number: "00000011" sets
    // bits 6 and 7 (LED7 and LED8), mask 0xC0, not 3.
    if (token.kind == Token::kWord && token.text.size() == 8 &&
        token.text.find_first_not_of("01") == std::string::npos) {
      mask = 0;
      for (int led = 0; led < 8; ++led) {
        if (token.text[static_cast<size_t>(led)] == '1') mask |= 1 << led;
      }
      return true;
    }
    const std::optional<int64_t> number =
        token.kind == Token::kWord ? NumberOf(token.text) : std::nullopt;
    if (!number) return Expected(token, "eight digits 0 or 1 (LED1 first) or a mask");
    // NumberOf never yields a negative value, so only the top needs checking.
    if (*number > 255) return Fail(token.column, "LED mask " + token.text + " is outside 0–255");
    mask = static_cast<int32_t>(*number);
    return true;
  }

  bool ReadDirection(bool& left) {
    if (TakeWord("left")) {
      left = true;
    } else if (TakeWord("right")) {
      left = false;
    } else {
      return Expected(Peek(), "'left' or 'right'");
    }
    return true;
  }

  // The waits and flags of the two records of a text or a glyph, when not the usual ones.
  bool ReadTiming(SplashItem& item) {
    // The keywords may come in any order and may repeat, the last one winning; the first other
    // word ends the loop and is left for LineEnds to report.
    while (Peek().kind == Token::kWord) {
      if (TakeWord("instruction-wait")) {
        if (!ReadNumber("instruction wait", 0, 65535, item.instrWait)) return false;
      } else if (TakeWord("instruction-flags")) {
        if (!ReadNumber("instruction flags", 0, 255, item.instrFlags)) return false;
      } else if (TakeWord("data-wait")) {
        if (!ReadNumber("data wait", 0, 65535, item.dataWait)) return false;
      } else if (TakeWord("data-flags")) {
        if (!ReadNumber("data flags", 0, 255, item.dataFlags)) return false;
      } else {
        return true;
      }
    }
    return true;
  }

  // Each item form checks this last, so extra tokens after a complete item are a mistake rather
  // than ignored.
  bool LineEnds() {
    if (Peek().kind == Token::kEnd) return true;
    return Fail(Peek().column, "unexpected " + Shown(Peek()) +
                                   ": the end of the line (or a '#' comment) expected");
  }

  bool Nest(int column, int change) {
    // depth counts open repeat blocks of both kinds; it changes before the check, and a failure
    // ends the reading, so the bad value is never used.
    depth += change;
    if (depth > SplashBlocks::MaxCycleNesting) {
      return Fail(column, "repeat blocks nested " + std::to_string(depth) +
                              " deep: the module takes at most " +
                              std::to_string(SplashBlocks::MaxCycleNesting));
    }
    return true;
  }

  // --- one line ---

  bool Line() {
    lineNumber = static_cast<int>(next) + 1;
    if (!Scan(lines[next++])) return false;
    const Token first = Take();
    switch (first.kind) {
      case Token::kEnd:
        // Blank and comment-only lines add nothing.
        return true;
      case Token::kClose: {
        if (blocks.empty()) return Fail(first.column, "'}' closes no repeat block");
        // braceDepths.back() is the depth just inside the innermost brace, and a larger depth
        // means a start-block opened inside it is not yet stopped: 'repeat 3 {' at depth 0 records
        // 1, 'start-block 2' makes depth 2, and '}' then fails.
        if (braceDepths.back() != depth) {
          return Fail(first.column, "a start-block in the repeat block of line " +
                                        std::to_string(blocks.back().line) +
                                        " is still open: 'stop-block' expected before '}'");
        }
        blocks.pop_back();
        braceDepths.pop_back();
        SplashItem stop;
        // '}' becomes a plain cycle stop, the same item stop-block gives; the writer tells them
        // apart again only by pairing.
        stop.kind = CycleStop;
        Add(stop, first.column);
        depth -= 1;
        // Checked after the item is added; a failure still ends the reading, so that item never
        // comes back in an ok result.
        return LineEnds();
      }
      case Token::kWord:
        break;
      default:
        return Expected(first, "an item");
    }
    const std::string& word = first.text;
    const int column = first.column;
    SplashItem item;
    if (word == "backlight" || word == "contrast") {
      item.kind = word == "backlight" ? Brightness : Contrast;
      // backlight goes up to 20 and contrast up to 255, the same tops that fade uses.
      if (!ReadNumber(word + " level", 0, word == "backlight" ? 20 : 255, item.level)) return false;
    } else if (word == "text") {
      // TextItem supplies the usual timing values, which ReadTiming may then override.
      item = SequenceGenerator::TextItem(0, 0, {});
      if (!ReadPosition(item) || !ReadTextBytes(item) || !ReadTiming(item)) return false;
    } else if (word == "timer") {
      item.kind = Timer;
      if (TakeWord("forever")) {
        // 0xFFFF, one past the largest delay ReadDelay allows here (0xFFFE steps), marks a timer
        // that never ends.
        item.delay = 0xFFFF;
      } else if (!ReadDelay("timer", 0, 0xFFFE, item.delay)) {
        return false;
      }
    } else if (word == "command") {
      if (!ReadCommand(item)) return false;
    } else if (word == "leds") {
      item.kind = Led;
      if (!ReadLeds(item.mask)) return false;
    } else if (word == "font") {
      // font reads further lines and adds its own item, so the shared end check and Add below are
      // skipped; fade and scroll likewise add their expanded items themselves.
      return ReadFont(column);
    } else if (word == "repeat") {
      item.kind = CycleStart;
      if (!ReadNumber("repeat count", 0, 65535, item.repeatCount)) return false;
      const Token brace = Take();
      if (brace.kind != Token::kOpen) return Expected(brace, "'{' after the repeat count");
      // The '{' must end its line, which is why the final end check below is skipped for repeat.
      if (!LineEnds() || !Nest(column, 1)) return false;
      // The brace's own column is kept for the 'not closed' message at the end of the file.
      blocks.push_back({lineNumber, brace.column});
      // This is the depth after Nest, the depth just inside the new brace.
      braceDepths.push_back(depth);
    } else if (word == "start-block") {
      item.kind = CycleStart;
      // start-block has no brace: its stop may come on any later line.
      if (!ReadNumber("repeat count", 0, 65535, item.repeatCount) || !Nest(column, 1)) return false;
    } else if (word == "stop-block") {
      item.kind = CycleStop;
      // A stop of its own may close a brace's block only from inside it.
      if (!braceDepths.empty() && depth <= braceDepths.back()) {
        return Fail(column, "'stop-block' would close the repeat block of line " +
                                std::to_string(blocks.back().line) + ": '}' closes it");
      }
      // A stop-block with no start before it is still accepted and added, which is how the writer
      // writes stops that have no partner.
      depth -= 1;
    } else if (word == "fade") {
      return ReadFade(column);
    } else if (word == "scroll") {
      return ReadScroll(column);
    } else {
      return Fail(
          column,
          "an item expected (backlight, contrast, text, timer, command, leds, font, repeat, "
          "start-block, stop-block, fade, scroll or '}'), not " +
              Quoted(word));
    }
    if (word != "repeat" && !LineEnds()) return false;
    Add(item, column);
    return true;
  }

  // "ROW:COLUMN", 1-based as the list shows them.
  bool ReadPosition(SplashItem& item) {
    const Token token = Take();
    // The position is one word, since ':' does not end a word: "3:5" gives row 3 and column 5,
    // stored 0-based as 2 and 4.
    const size_t colon = token.kind == Token::kWord ? token.text.find(':') : std::string::npos;
    const std::optional<int64_t> row =
        colon == std::string::npos ? std::nullopt : NumberOf(token.text.substr(0, colon));
    const std::optional<int64_t> column =
        colon == std::string::npos ? std::nullopt : NumberOf(token.text.substr(colon + 1));
    if (!row || !column) return Expected(token, "the position ROW:COLUMN");
    // Rows 5..8 are the addresses a decoded image may give; the display shows rows 1..4.
    if (*row < 1 || *row > 8)
      return Fail(token.column, "row " + std::to_string(*row) + " is outside 1–8");
    if (*column < 1 || *column > 20) {
      // The row part parsed as a number, so it is ASCII and its byte length equals its character
      // count; the column points just after the colon.
      return Fail(token.column + static_cast<int>(colon) + 1,
                  "column " + std::to_string(*column) + " is outside 1–20");
    }
    item.row = static_cast<int32_t>(*row - 1);
    item.column = static_cast<int32_t>(*column - 1);
    return true;
  }

  bool ReadTextBytes(SplashItem& item) {
    Token text;
    if (!ReadText(text, 20)) return false;
    item.length = static_cast<int32_t>(text.bytes.size());
    // \0 puts a code 0 inside the text, so length, not the 0 written after it, marks where the
    // text ends.
    std::copy(text.bytes.begin(), text.bytes.end(), item.text);
    item.text[item.length] = 0;
    return true;
  }

  // command [flags N] [INSTRUCTION [wait N]] {, INSTRUCTION [wait N]}
  bool ReadCommand(SplashItem& item) {
    item.kind = Command;
    if (TakeWord("flags") && !ReadNumber("command flags", 0, 255, item.flags)) return false;
    // A bare 'command' or 'command flags N' has no instructions, count 0.
    if (Peek().kind == Token::kEnd) return true;
    while (true) {
      // Checked before a further instruction is read, so an 11th instruction is refused at its own
      // column.
      if (item.count == 10) return Fail(Peek().column, "a command holds at most 10 instructions");
      const int k = item.count++;
      if (!ReadNumber("instruction", 0, 255, item.instructions[k])) return false;
      // 100 is the usual wait; the writer leaves 'wait' out when it equals 100.
      item.waits[k] = 100;
      if (TakeWord("wait") && !ReadNumber("wait", 0, 65535, item.waits[k])) return false;
      // A comma always asks for another instruction, so a trailing comma fails on the end of the
      // line.
      if (Peek().kind != Token::kComma) return true;
      Take();
    }
  }

  // font N, then its eight rows on the lines that follow: 5 pixels each ('#' lit, '.'
  // dark), or 8 where a row has the bits above the pixels set.
  bool ReadFont(int column) {
    SplashItem item = SequenceGenerator::TextItem(0, 0, {});
    item.kind = Font;
    if (!ReadNumber("custom character", 0, 7, item.character) || !ReadTiming(item) || !LineEnds())
      return false;
    // The rows are read from the raw lines, not from tokens, since '#' is a lit pixel there rather
    // than a comment.
    const int fontLine = lineNumber;
    for (int row = 0; row < 8; ++row) {
      // lineNumber follows each row so that mistakes name the row's own line; it is set back to
      // the font line before the item is added.
      lineNumber = static_cast<int>(next) + 1;
      if (next >= lines.size()) {
        // When the file ends early, lineNumber is one past the last line and the column is 1; Fail
        // returns the result, whose ok is false.
        return Fail(lineNumber, 1,
                    "row " + std::to_string(row + 1) + " of the font of line " +
                        std::to_string(fontLine) +
                        " expected: 8 rows of '.' and '#' follow a font line")
            .ok;
      }
      const std::string_view line = lines[next++];
      size_t i = 0;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      const size_t start = i;
      while (i < line.size() && (line[i] == '.' || line[i] == '#')) ++i;
      const size_t width = i - start;
      // The pixel run must end the row or be followed by a blank, so a comment after the pixels
      // needs a blank before its '#'.
      const bool ends = i == line.size() || line[i] == ' ' || line[i] == '\t';
      if ((width != 5 && width != 8) || !ends) {
        // A wrong width points at the start of the run; a stray character points at itself.
        return Fail(ColumnOf(line, ends ? start : i),
                    "row " + std::to_string(row + 1) + " of the font of line " +
                        std::to_string(fontLine) + " expected: 5 pixels of '.' and '#'");
      }
      uint8_t bits = 0;
      for (size_t k = start; k < i; ++k)
        bits = static_cast<uint8_t>(bits << 1 | (line[k] == '#' ? 1 : 0));
      item.glyph[row] = bits;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      // After the blanks only a '#' comment may follow; any other character is a mistake.
      if (i < line.size() && line[i] != '#') {
        return Fail(ColumnOf(line, i), "the end of the font row (or a '#' comment) expected");
      }
    }
    lineNumber = fontLine;
    Add(item, column);
    return true;
  }

  // fade backlight|contrast FROM to TO steps N delay M msec
  bool ReadFade(int column) {
    SplashItemKind kind;
    int32_t from = 0, to = 0, steps = 0, delay = 0;
    int64_t top;
    int64_t mostSteps;
    // Levels and step counts follow the chosen level's range: backlight 0–20 with at most 20
    // steps, contrast 0–255 with at most 256.
    if (TakeWord("backlight")) {
      kind = Brightness;
      top = 20;
      mostSteps = 20;
    } else if (TakeWord("contrast")) {
      kind = Contrast;
      top = 255;
      mostSteps = 256;
    } else {
      return Expected(Peek(), "'backlight' or 'contrast'");
    }
    const std::string name = kind == Brightness ? "backlight level" : "contrast level";
    if (!ReadNumber(name, 0, top, from) || !ExpectWord("to") || !ReadNumber(name, 0, top, to) ||
        !ExpectWord("steps") || !ReadNumber("steps", 1, mostSteps, steps) || !ExpectWord("delay") ||
        !ReadDelay("delay", 1, 65535, delay) || !LineEnds()) {
      return false;
    }
    // Fade turns the one line into its sequence of items, each added with the fade line's place.
    for (const SplashItem& item : SequenceGenerator::Fade(kind, from, to, steps, delay))
      Add(item, column);
    return true;
  }

  // scroll text "TEXT" row R left|right times N delay M msec
  // scroll leds LEDS left|right steps N delay M msec
  bool ReadScroll(int column) {
    int32_t delay = 0;
    bool left = true;
    if (TakeWord("text")) {
      Token text;
      int32_t row = 0, times = 0;
      // The row is 1 or 2 and goes to ScrollingText as written, not made 0-based as text positions
      // are.
      if (!ReadText(text, 20) || !ExpectWord("row") || !ReadNumber("row", 1, 2, row) ||
          !ReadDirection(left) || !ExpectWord("times") || !ReadNumber("times", 1, 20, times) ||
          !ExpectWord("delay") || !ReadDelay("delay", 1, 1000, delay) || !LineEnds()) {
        return false;
      }
      // The codes go to ScrollingText as bytes in a string, with the escapes already resolved.
      const std::string codes(text.bytes.begin(), text.bytes.end());
      for (const SplashItem& item :
           SequenceGenerator::ScrollingText(codes, times, delay, row, left))
        Add(item, column);
      return true;
    }
    if (TakeWord("leds")) {
      int32_t mask = 0, steps = 0;
      if (!ReadLeds(mask) || !ReadDirection(left) || !ExpectWord("steps") ||
          !ReadNumber("steps", 1, 8, steps) || !ExpectWord("delay") ||
          !ReadDelay("delay", 1, 1000, delay) || !LineEnds()) {
        return false;
      }
      for (const SplashItem& item : SequenceGenerator::RunningLeds(mask, steps, delay, left))
        Add(item, column);
      return true;
    }
    // Reached when neither 'text' nor 'leds' follows 'scroll'.
    return Expected(Peek(), "'text' or 'leds'");
  }

  std::vector<std::string_view> lines;
  // Index of the next line to read; ReadFont moves it past the font rows.
  size_t next = 0;
  // 1-based number of the line being read, used by Fail and Add.
  int lineNumber = 0;
  std::vector<Token> tokens;
  size_t position = 0;
  // One entry per open '{', innermost last: the line and column of the brace.
  std::vector<Block> blocks;
  // The nesting depth inside each open brace, so that a lone stop cannot close it.
  std::vector<int> braceDepths;
  // Current nesting depth, counting braces and start-blocks alike.
  int depth = 0;
  SplashSourceReader::Result result;
};

}  // namespace

std::string SplashSourceReader::Result::Message(const std::string& fileName) const {
  // Gives file:line:column: message, with the column counted in characters.
  return fileName + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what;
}

SplashSourceReader::Result SplashSourceReader::Read(std::string_view text) {
  // A fresh Reader for each call, so no state carries over between texts.
  return Reader(text).Run();
}
