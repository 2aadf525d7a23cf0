#include "manual/RoffText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "app/GuiOptions.h"
#include "cli/CommandSpec.h"
#include "manual/ManualPages.h"
#include "tests/common/TempDir.h"
#include "tests/manual/ShellRun.h"

namespace {

// Runs of blanks and line ends as one space: groff fills and justifies.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank) {
      out += c;
    } else if (out.empty() || out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

struct EscapeCase {
  const char* text;
  const char* roff;
};

TEST(RoffTextTest, EscapesWhatRoffWouldRead) {
  const EscapeCase cases[] = {
      {"plain words", "plain words"},
      {"--sim-state FILE", "\\-\\-sim\\-state FILE"},
      {"\\0..\\7 and \\\\", "\\e0..\\e7 and \\e\\e"},
      {".hex files are read", "\\&.hex files are read"},
      {"'list' shows them", "\\&'list' shows them"},
      {"a 'quoted' word. Then .dots", "a 'quoted' word. Then .dots"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(RoffText::Escape(c.text), c.roff) << c.text;
}

TEST(RoffTextTest, SynopsisMarksWordsAndPlaceholders) {
  const EscapeCase cases[] = {
      {"info", "\\fBinfo\\fR"},
      {"flash read FILE [FROM TO]", "\\fBflash\\fR \\fBread\\fR \\fIFILE\\fR [\\fIFROM\\fR \\fITO\\fR]"},
      {"mode normal|flasher", "\\fBmode\\fR \\fBnormal\\fR|\\fBflasher\\fR"},
      {"compare FILE1 FILE2 [--to END]",
       "\\fBcompare\\fR \\fIFILE1\\fR \\fIFILE2\\fR [\\fB\\-\\-to\\fR \\fIEND\\fR]"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(RoffText::Synopsis(c.text), c.roff) << c.text;
}

// What a reader sees: the pages go through groff as man does, without a warning, and
// the text the help shows comes out as the help shows it.
TEST(RoffTextTest, PagesRenderCleanlyAndReadLikeTheHelp) {
  TempDir dir;
  dir.Write("cli.1", ManualPages::Cli("9.8"));
  dir.Write("gui.1", ManualPages::Gui("9.8"));
  for (const char* page : {"cli.1", "gui.1"}) {
    ShellRun warnings = ShellRun::Of(std::string("groff -man -ww -z -Tutf8 ") + page + " 2>&1");
    EXPECT_EQ(warnings.status, 0) << page;
    EXPECT_EQ(warnings.out, "") << page;
  }
  // No hyphenation, no overstriking: words as typed.
  ShellRun text = ShellRun::Of("groff -man -Tutf8 -rHY=0 -P-cbou cli.1");
  ASSERT_EQ(text.status, 0);
  text.out = Squeezed(text.out);
  for (const char* shown : {"vorlix4x20-cli 9.8", "--sim-state FILE", "flash read FILE [FROM TO]",
                            "printf 'Hello\\nworld \\\\0'", "x2000, 0x2000", "2 usage error",
                            "/usr/lib/udev/rules.d/70-vorlix4x20.rules", "vorlix4x20(1)"}) {
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown;
  }
  ShellRun gui = ShellRun::Of("groff -man -Tutf8 -rHY=0 -P-cbou gui.1");
  EXPECT_NE(gui.out.find("--simulate"), std::string::npos);
  EXPECT_NE(gui.out.find("vorlix4x20-cli(1)"), std::string::npos);
}

// The lines of a page as man shows it on a terminal, blanks at either end taken off;
// the longest line's width in *widest.
std::vector<std::string> RenderedLines(const std::string& page, size_t* widest) {
  TempDir dir;
  dir.Write("page.1", page);
  ShellRun text = ShellRun::Of("groff -man -Tutf8 -rHY=0 -P-cbou page.1");
  EXPECT_EQ(text.status, 0);
  std::istringstream in(text.out);
  std::vector<std::string> lines;
  *widest = 0;
  for (std::string line; std::getline(in, line);) {
    size_t width = 0;
    for (char c : line) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // characters, not bytes
    *widest = std::max(*widest, width);
    const size_t first = line.find_first_not_of(' ');
    lines.push_back(first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(' ') - first + 1));
  }
  return lines;
}

// Whether a line starts with start, or with tag and then start beside it (a short tag
// has its text on its own line).
bool SomeLineStartsWith(const std::vector<std::string>& lines, const std::string& start, const std::string& tag) {
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) == 0) return true;
    if (tag.empty() || line.rfind(tag + " ", 0) != 0) continue;
    const size_t text = line.find_first_not_of(' ', tag.size());
    if (text != std::string::npos && line.compare(text, start.size(), start) == 0) return true;
  }
  return false;
}

bool SomeLineIs(const std::vector<std::string>& lines, const std::string& whole) {
  return std::find(lines.begin(), lines.end(), whole) != lines.end();
}

// The lines of a text that are shown as written: those that start with a blank.
std::vector<std::string> AsWrittenLines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == ' ') lines.push_back(line.substr(line.find_first_not_of(' ')));
  }
  return lines;
}

std::string FirstWords(const std::string& text, int count) {
  std::istringstream in(text);
  std::string words;
  std::string word;
  for (int i = 0; i < count && in >> word; ++i) words += (words.empty() ? "" : " ") + word;
  return words;
}

// As a reader sees them: every line fits the terminal, every option starts a line of its
// own, every command's text starts below its synopsis, and examples and a plan's lines
// stay lines of their own instead of running into the text around them.
TEST(RoffTextTest, PagesKeepOptionsParagraphsAndExamplesApart) {
  struct PageCase {
    const char* name;
    std::string page;
    std::vector<OptionSpec> options;
    std::vector<std::pair<std::string, std::string>> starts;  // texts that each start a line, or stand beside a tag
    std::vector<std::string> lines;   // texts that are each a whole line
  } pages[] = {
      {"vorlix4x20-cli", ManualPages::Cli("9.8"), CommandCatalog::Options(), {{"EXIT STATUS", ""}, {"EXAMPLES", ""}}, {}},
      {"vorlix4x20", ManualPages::Gui("9.8"), GuiOptions::All(), {{"EXIT STATUS", ""}, {"EXAMPLES", ""}},
       AsWrittenLines(GuiOptions::Examples())},
  };
  for (const CommandSpec& command : CommandCatalog::All()) {
    pages[0].options.insert(pages[0].options.end(), command.options.begin(), command.options.end());
    pages[0].starts.emplace_back(FirstWords(command.details, 3), command.synopsis);
    for (const std::string& line : AsWrittenLines(command.details)) pages[0].lines.push_back(line);
  }
  for (PageCase& page : pages) {
    SCOPED_TRACE(page.name);
    size_t widest = 0;
    const std::vector<std::string> lines = RenderedLines(page.page, &widest);
    EXPECT_LE(widest, 80u);
    for (const OptionSpec& option : page.options) {
      std::string tag = option.names;
      if (*option.value) tag += std::string(" ") + option.value;
      page.starts.emplace_back(tag, "");
    }
    for (const auto& [start, tag] : page.starts) EXPECT_TRUE(SomeLineStartsWith(lines, start, tag)) << start;
    for (const std::string& line : page.lines) EXPECT_TRUE(SomeLineIs(lines, line)) << line;
  }
}

// The manual's examples are the README's, which a test runs as written: each command
// line of the page starts a line of the README's example block.
TEST(RoffTextTest, CliExamplesAreTheReadmes) {
  std::ifstream in(std::filesystem::path(VORLIX_SOURCE_DIR) / "README.md");
  std::ostringstream all;
  all << in.rdbuf();
  const std::string readme = all.str();
  const size_t open = readme.find("```sh\n", readme.find("<!-- examples -->"));
  ASSERT_NE(open, std::string::npos);
  const std::string block = "\n" + readme.substr(open + 6, readme.find("```\n", open + 6) - open - 6);

  size_t widest = 0;
  int examples = 0;
  for (const std::string& line : RenderedLines(ManualPages::Cli("9.8"), &widest)) {
    if (line.rfind("$cli ", 0) != 0) continue;
    ++examples;
    EXPECT_NE(block.find("\n" + line), std::string::npos) << line;
  }
  EXPECT_GT(examples, 10);
}

}  // namespace
