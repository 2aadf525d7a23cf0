/*
 * Checks the splash script format end to end: SplashSourceReader parses text into items,
 * SplashSourceWriter prints items as text, and SplashCompiler turns text into image bytes within a
 * byte budget, reporting refusals as file:line:column messages. The reference is the editor's own
 * path, SplashEncoder building an image from an item list and DecodeSplash reading one back, so
 * compiled bytes, read items and rewritten text are each compared with what that path gives. Three
 * hundred random lists from a fixed seed, kept only when their block nesting fits the module,
 * drive those comparisons. The remaining tests pin down error positions and wording, the nesting
 * and budget limits, text quoting, the writer's layout and the scripts shown in the documentation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "splash/SequenceGenerator.h"
#include "splash/SplashBlocks.h"
#include "splash/SplashCompiler.h"
#include "splash/SplashDecoder.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashSourceReader.h"
#include "splash/SplashSourceWriter.h"
#include "tests/splash/SplashTestItems.h"

using namespace splash_test;

namespace {

// Fails the current test when the text is refused, naming line and column under the file name
// t.splash, and returns result.items either way.
std::vector<SplashItem> Read(const std::string& text) {
  const SplashSourceReader::Result result = SplashSourceReader::Read(text);
  EXPECT_TRUE(result.ok) << result.Message("t.splash");
  return result.items;
}

// The writer takes a SplashItemVector, so the plain list is wrapped first.
std::string Written(const std::vector<SplashItem>& items) {
  return SplashSourceWriter::Write(SplashItemVector(items));
}

// The image the editor's encoder makes, header written; built-in initialisation.
std::vector<uint8_t> Image(const std::vector<SplashItem>& items, int32_t budget = 0x10000) {
  // Uses the same file names as Compile, so both paths choose the same initialisation.
  SplashEncoder encoder;
  encoder.SetFileNames("no-such-lcd.ini", "SplashContent.h");
  SplashImage image = encoder.EncodeSplash(SplashItemVector(items), budget, false);
  SplashEncoder::WriteHeader(image);
  // Only the first placed bytes belong to the image; the rest of the buffer is not part of what
  // the compiler's output is compared with.
  return {image.buffer.begin(), image.buffer.begin() + image.placed};
}

SplashCompiler::Output Compile(const std::string& text,
                               int32_t budget = SplashCompiler::kDefaultBudget) {
  // Set up exactly as in Image, so compiled output and the reference differ only in where the
  // items come from.
  SplashEncoder encoder;
  encoder.SetFileNames("no-such-lcd.ini", "SplashContent.h");
  return SplashCompiler::Compile(text, "boot.splash", budget, encoder);
}

// The deepest nesting of a list, counted as the editor's nesting check counts it.
int Depth(const std::vector<SplashItem>& items) {
  // A stop without a start drives depth below zero, but deepest never drops below 0: start, stop,
  // stop, start gives depths 1, 0, -1, 0 and a deepest of 1.
  int depth = 0, deepest = 0;
  for (const SplashItem& item : items) {
    depth += item.kind == CycleStart ? 1 : item.kind == CycleStop ? -1 : 0;
    deepest = std::max(deepest, depth);
  }
  return deepest;
}

// Lists the editors make, as the splash fuzz seeds and image tests build them.
std::vector<std::vector<SplashItem>> GeneratedLists() {
  std::vector<std::vector<SplashItem>> lists;
  // A fixed seed makes the 300 lists the same on every run, so a failing list can be reproduced.
  std::mt19937 rng(38);
  while (lists.size() < 300) {
    std::vector<SplashItem> items;
    const int count = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int i = 0; i < count; ++i) items.push_back(RandomItem(rng));
    // Lists nested deeper than the module allows are drawn again rather than trimmed; the loop
    // runs until 300 have been kept.
    if (Depth(items) <= SplashBlocks::MaxCycleNesting) lists.push_back(items);
  }
  return lists;
}

TEST(SplashSourceTest, EveryItemKindReadsAsWritten) {
  // Script positions are 1-based and items 0-based (text 1:3 becomes row 0, column 2); timers are
  // written in msec and stored in hundreds (1500 msec is 15), and forever is 0xFFFF; an
  // instruction without a wait gets 100; leds digits list LED1 first, so 10000001 is 0x81; a font
  // row reads '.' as 0 and '#' as 1, so .#.#. is 0x0A and the eight-pixel row #....... is 0x80.
  const std::string text =
      "# a comment line, and blank lines, stay out of the image\n"
      "\n"
      "backlight 20   # full\n"
      "contrast 230\n"
      "text 1:3 \"\\0 Hi \\1\"\n"
      "text 4:1 \"\xC3\xA4\xC3\xB6\xC3\xBC 20\xC2\xB0"
      "C \\\\ \\\" \\x10 #\"\n"
      "timer 1500 msec\n"
      "timer forever\n"
      "command 0x01 wait 2000, 12\n"
      "command\n"
      "leds 10000001\n"
      "leds 0x0F\n"
      "font 3\n"
      "  .#.#.\n"
      "  #####  # a comment after a row\n"
      "  .....\n"
      "  .....\n"
      "  #...#\n"
      "  .###.\n"
      "  .....\n"
      "  #.......\n"
      "repeat 3 {\n"
      "  repeat 0 {\n"
      "  }\n"
      "}\n";
  SplashItem words = TextItem(0, 2, std::string("\0 Hi \1", 6));
  // Typed characters become the display's own codes, and the escapes \\, \" and \x10 each become a
  // single byte.
  SplashItem symbols = TextItem(3, 0,
                                "\xE1\xEF\xF5 20\xDF"
                                "C \x5C \x22 \x10 #");
  SplashItem clear = CommandItem({{2000, 0x01}, {100, 12}});
  EXPECT_EQ(Read(text),
            (std::vector<SplashItem>{
                Simple(Brightness, 20), Simple(Contrast, 230), words, symbols, Simple(Timer, 15),
                Simple(Timer, 0xFFFF), clear, CommandItem({}), Simple(Led, 0x81), Simple(Led, 0x0F),
                FontItem(3, {0x0A, 0x1F, 0, 0, 0x11, 0x0E, 0, 0x80}), Simple(CycleStart, 3),
                Simple(CycleStart, 0), Simple(CycleStop), Simple(CycleStop)}));
}

// Each script line must read as exactly the list the generator gives; for fade and leds the
// generator takes the delay in hundreds of msec, so 1000 msec is passed as 10 and 100 msec as 1,
// and "10000000" is the mask 0x01 since LED1 comes first.
TEST(SplashSourceTest, GeneratedSequencesAreTheEditorsOwn) {
  const struct {
    const char* line;
    std::vector<SplashItem> items;
  } cases[] = {
      {"fade backlight 20 to 0 steps 3 delay 1000 msec",
       SequenceGenerator::Fade(Brightness, 20, 0, 3, 10)},
      {"fade contrast 0 to 255 steps 5 delay 100 msec",
       SequenceGenerator::Fade(Contrast, 0, 255, 5, 1)},
      {"scroll text \"HELLO\" row 1 left times 3 delay 200 msec",
       SequenceGenerator::ScrollingText("HELLO", 3, 2, 1, true)},
      {"scroll leds 10000000 right steps 8 delay 100 msec",
       SequenceGenerator::RunningLeds(0x01, 8, 1, false)},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.line), c.items) << c.line;
  // Running LEDs turn as the editor's toggles do: left, LED k takes LED k + 1.
  const std::vector<SplashItem> left = SequenceGenerator::RunningLeds(0x01, 3, 1, true);
  EXPECT_EQ(left[2].mask, 0x80);
  EXPECT_EQ(left[4].mask, 0x40);
}

// Each case gives the 1-based line and column the reader points at and the start of its message;
// for "timer 100" column 10 is just past the last character. Only a prefix of the message is
// compared, and ASSERT_FALSE ends the whole test at the first text that reads without error.
TEST(SplashSourceTest, MistakesAreRefusedWithTheirLineAndColumn) {
  const struct {
    const char* text;
    int line;
    int column;
    const char* what;
  } cases[] = {
      {"backlight 21", 1, 11, "backlight level 21 is outside 0–20"},
      {"\n\ncontrast 300", 3, 10, "contrast level 300 is outside 0–255"},
      {"contrast high", 1, 10, "the contrast level (a number) expected, not 'high'"},
      {"text 9:1 \"x\"", 1, 6, "row 9 is outside 1–8"},
      {"text 1:21 \"x\"", 1, 8, "column 21 is outside 1–20"},
      {"text 1 \"x\"", 1, 6, "the position ROW:COLUMN expected"},
      {"text 1:1 \"abc", 1, 10, "the text's closing '\"' is missing"},
      {"text 1:1 \"a~b\"", 1, 12, "'~' is not on the display: write its code as \\xHH"},
      {"text 1:1 \"a\\8\"", 1, 12, "an escape \\0–\\7, \\\\, \\\" or \\xHH expected after '\\'"},
      {"text 1:1 \"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4 1234567890123\"", 1, 10,
       "a text of 21 characters is longer than 20"},
      {"timer 150 msec", 1, 7, "timer 150 msec is not a multiple of 100 msec"},
      {"timer 7000000 msec", 1, 7, "timer 7000000 msec is outside 0–6553400 msec"},
      {"timer 100", 1, 10, "'msec' after the timer expected, not the end of the line"},
      {"command 0x01 wait 70000", 1, 19, "wait 70000 is outside 0–65535"},
      {"command 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11", 1, 40,
       "a command holds at most 10 instructions"},
      {"command 0x100", 1, 9, "instruction 0x100 is outside 0–255"},
      {"leds 1010", 1, 6, "LED mask 1010 is outside 0–255"},
      {"leds on", 1, 6, "eight digits 0 or 1 (LED1 first) or a mask expected, not 'on'"},
      {"font 8", 1, 6, "custom character 8 is outside 0–7"},
      {"font 1\n.....\n..#..\n.##\n", 4, 1,
       "row 3 of the font of line 1 expected: 5 pixels of '.' and '#'"},
      {"font 1\n.....\n.....\n", 4, 1,
       "row 3 of the font of line 1 expected: 8 rows of '.' and '#' follow"},
      {"font 1\n.....\n.....\n.....\n.....\n.....\n.....\n.....\n..... x\n", 9, 7,
       "the end of the font row (or a '#' comment) expected"},
      {"repeat 70000 {", 1, 8, "repeat count 70000 is outside 0–65535"},
      {"repeat 2", 1, 9, "'{' after the repeat count expected, not the end of the line"},
      {"timer 100 msec\n  repeat 2 {\ntimer 100 msec\n", 2, 12,
       "the repeat block opened here is not closed: '}' expected before the end of the file"},
      {"}", 1, 1, "'}' closes no repeat block"},
      {"repeat 1 {\n  start-block 2\n}", 3, 1,
       "a start-block in the repeat block of line 1 is still open: 'stop-block' expected before "
       "'}'"},
      {"repeat 1 {\n  stop-block\n}", 2, 3,
       "'stop-block' would close the repeat block of line 1: '}' closes it"},
      {"fade backlight 0 to 30 steps 5 delay 100 msec", 1, 21,
       "backlight level 30 is outside 0–20"},
      {"fade brightness 0 to 20", 1, 6, "'backlight' or 'contrast' expected, not 'brightness'"},
      {"fade contrast 0 to 255 steps 0 delay 100 msec", 1, 30, "steps 0 is outside 1–256"},
      {"scroll text \"hi\" row 3 left times 2 delay 100 msec", 1, 22, "row 3 is outside 1–2"},
      {"scroll text \"hi\" row 1 up", 1, 24, "'left' or 'right' expected, not 'up'"},
      {"scroll leds 00000001 left steps 9 delay 100 msec", 1, 33, "steps 9 is outside 1–8"},
      {"scroll leds 00000001 left steps 8 delay 200000 msec", 1, 41,
       "delay 200000 msec is outside 100–100000 msec"},
      {"scroll lights", 1, 8, "'text' or 'leds' expected, not 'lights'"},
      {"backlight 3 4", 1, 13, "unexpected '4': the end of the line (or a '#' comment) expected"},
      {"\tbacklite 3", 1, 2,
       "an item expected (backlight, contrast, text, timer, command, leds, font, repeat, "
       "start-block, stop-block, fade, scroll or '}'), not 'backlite'"},
      {"text 1:1 \"\xC3\xA4\xFF\"", 1, 12, "a byte that is not UTF-8"},
      {"\"hello\"", 1, 1, "an item expected, not a quoted text"},
  };
  for (const auto& c : cases) {
    const SplashSourceReader::Result result = SplashSourceReader::Read(c.text);
    SCOPED_TRACE(c.text);
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.column, c.column);
    EXPECT_EQ(result.what.substr(0, std::string(c.what).size()), c.what);
  }
}

TEST(SplashSourceTest, RefusalsNameTheFileLineAndColumn) {
  EXPECT_EQ(Compile("backlight 20\n\n\n\n\n\ncontrast    300\n").problem,
            "boot.splash:7:13: contrast level 300 is outside 0–255");
}

TEST(SplashSourceTest, TooDeepANestingIsRefusedAtTheSeventeenthBlock) {
  std::string text;
  for (int depth = 0; depth < 16; ++depth) text += std::string(2 * depth, ' ') + "repeat 2 {\n";
  std::string closing;
  for (int depth = 15; depth >= 0; --depth) closing += std::string(2 * depth, ' ') + "}\n";
  EXPECT_TRUE(Compile(text + closing).ok) << Compile(text + closing).problem;
  const std::string deeper =
      text + std::string(32, ' ') + "repeat 2 {\n" + std::string(32, ' ') + "}\n" + closing;
  EXPECT_EQ(Compile(deeper).problem,
            "boot.splash:17:33: repeat blocks nested 17 deep: the module takes at most 16");
  // Lone markers count as the editor counts them.
  EXPECT_FALSE(Compile(text + "start-block 1\n" + closing).ok);
}

TEST(SplashSourceTest, TooLongForTheBudgetIsRefusedAtTheFirstItemThatDoesNotFit) {
  // The empty image is 36 bytes and each timer adds 4: two timers make 44, which a budget
  // of 45 takes (an image must be smaller than the budget) and one of 44 does not.
  const std::string two = "timer 100 msec\ntimer 100 msec\n";
  EXPECT_EQ(Compile(two, 45).image, Image(Read(two)));
  const SplashCompiler::Output third = Compile(two + "  timer 100 msec\n", 45);
  EXPECT_FALSE(third.ok);
  EXPECT_TRUE(third.image.empty());
  EXPECT_EQ(third.problem,
            "boot.splash:3:3: Splash data too long! The image needs 48 bytes with this item and "
            "those after it; "
            "the budget of 45 bytes takes images smaller than that");
  EXPECT_EQ(Compile(two, 44).problem,
            "boot.splash:2:1: Splash data too long! The end marker does not fit: the image needs "
            "44 bytes, the "
            "budget of 44 bytes takes images smaller than that");
}

// Writing a generated list as text and compiling it must give the encoder's image byte for byte;
// comparing hex strings makes a mismatch readable.
TEST(SplashSourceTest, CompilesToTheEditorsBytes) {
  for (const std::vector<SplashItem>& items : GeneratedLists()) {
    const SplashCompiler::Output output = Compile(Written(items), 0x10000);
    ASSERT_TRUE(output.ok) << output.problem << "\n" << Written(items);
    EXPECT_EQ(Hex(output.image), Hex(Image(items)));
  }
}

TEST(SplashSourceTest, RoundTripsHold) {
  // The second check requires the text written from decoded items to come back unchanged after one
  // more compile and decode.
  for (const std::vector<SplashItem>& items : GeneratedLists()) {
    // Decompile -> compile: the same bytes.
    const std::vector<uint8_t> image = Image(items);
    SplashItemVector decoded;
    ASSERT_TRUE(DecodeSplash(image.data(), image.size(), 0x10000, decoded));
    const std::string text = SplashSourceWriter::Write(decoded);
    const SplashCompiler::Output again = Compile(text, 0x10000);
    ASSERT_TRUE(again.ok) << again.problem << "\n" << text;
    EXPECT_EQ(Hex(again.image), Hex(image));
    // Compile -> decompile -> compile: the same text.
    SplashItemVector redecoded;
    ASSERT_TRUE(DecodeSplash(again.image.data(), again.image.size(), 0x10000, redecoded));
    EXPECT_EQ(SplashSourceWriter::Write(redecoded), text);
  }
}

TEST(SplashSourceTest, TextIsWrittenAsTheDisplayDrawsIt) {
  // Codes 0 to 7, the quote and the backslash get escapes; codes that have a typed character are
  // written in UTF-8; the others, here 0x08, 0xE7 and 0x80, are written as \xHH.
  const uint8_t codes[] = {0, 7, 'A', '"', 0x5C, 0x7E, 0xE1, 0xB1, 0x08, 0xE7, 0x80, '#'};
  // ä is the display's own; 0xE7 draws a g with a descender, which a typed g is not.
  EXPECT_EQ(SplashSourceWriter::Quote(codes, sizeof codes),
            "\"\\0\\7A\\\"\\\\\xE2\x86\x92\xC3\xA4\xEF\xBD\xB1\\x08\\xE7\\x80#\"");
}

TEST(SplashSourceTest, WriterShowsBlocksIndentedAndGlyphsAsPictures) {
  // The first start and stop pair becomes a repeat block with its contents indented; the second
  // stop has no start and the last start has no stop, so both stay as stop-block and start-block
  // lines. The glyph row 0xFF shows as eight '#', more than the five pixels of the other rows.
  const std::vector<SplashItem> items = {
      Simple(CycleStart, 2), FontItem(1, {0x11, 0x0A, 0x04, 0, 0, 0, 0, 0xFF}), Simple(CycleStop),
      Simple(CycleStop), Simple(CycleStart, 5)};
  EXPECT_EQ(Written(items),
            "# vorlix4x20 splash script: one item a line (docs/splash-format.md)\n"
            "repeat 2 {\n"
            "  font 1\n"
            "    #...#\n"
            "    .#.#.\n"
            "    ..#..\n"
            "    .....\n"
            "    .....\n"
            "    .....\n"
            "    .....\n"
            "    ########\n"
            "}\n"
            "stop-block\n"
            "start-block 5\n");
}

// The format's description shows lines that read as it says, and the example's text.
TEST(SplashSourceTest, TheFormatsDescriptionHoldsWhatItShows) {
  const std::filesystem::path source(VORLIX_SOURCE_DIR);
  // Reads a whole file in binary mode, so line endings stay as stored, which the exact comparison
  // of the example needs.
  auto slurp = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  };
  const std::string doc = slurp(source / "docs" / "splash-format.md");
  std::istringstream lines(doc);
  int shown = 0;
  for (std::string line; std::getline(lines, line);) {
    // Table rows whose first cell is a line of a script: "| `backlight 20` | ...".
    if (line.rfind("| `", 0) != 0) continue;
    // The item is the text between the backquote at index 2 and the next backquote.
    const std::string item = line.substr(3, line.find('`', 3) - 3);
    // Cells holding font 0, cells with a '{' and cells starting with a backslash are skipped
    // rather than read as lone lines.
    if (item == "font 0" || item.find("{") != std::string::npos || item.front() == '\\') continue;
    SCOPED_TRACE(item);
    EXPECT_FALSE(Read(item).empty());
    ++shown;
  }
  // At least 12 rows must have been read, so a change in the table's layout that makes the loop
  // skip every row still fails.
  EXPECT_GE(shown, 12);
  // The README's short script.
  const std::string readme = slurp(source / "README.md");
  // The README's script is found by its opening fence and first comment line; start + 4 skips the
  // fence and its newline, and the text up to the closing fence must read as 21 items.
  const size_t start = readme.find("```\n# boot.splash\n");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(Read(readme.substr(start + 4, readme.find("```", start + 4) - start - 4)).size(), 21u);
  // The example file must appear verbatim inside a fenced block of the format description.
  EXPECT_NE(doc.find("```\n" + slurp(source / "examples" / "splash.splash") + "```\n"),
            std::string::npos)
      << "the example in docs/splash-format.md is not examples/splash.splash";
}

}  // namespace
