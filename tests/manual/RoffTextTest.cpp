#include "manual/RoffText.h"

#include <gtest/gtest.h>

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

}  // namespace
