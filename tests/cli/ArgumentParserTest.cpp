/*
 * Tests the command-line parser and the help text in tables: each case goes through
 * `ArgumentParser::ParseNumberArgument` or `ArgumentParser::Parse`, and the parser's `Result` is
 * checked. The `Result` carries an outcome (Run, Error or Help) together with a message, a help
 * topic or the parsed request. The `HelpText` tests walk `CommandCatalog::All()` so that every
 * catalogued command's help is checked for exit-status order, synopsis, line width and the
 * platform's ways to stop a program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"
#include "cli/HelpText.h"

namespace {

using Args = std::vector<std::string>;

// Accepted forms are hex with an `x`, `0x` or `0X` prefix, and plain decimal, up to 0xFFFFFFFF.
// "4294967296" is 2^32, one past the largest value, so it is rejected like `x100000000`.
TEST(ArgumentParser, NumberForms) {
  struct Case {
    const char* text;
    std::optional<uint32_t> value;
  };
  // A `nullopt` value means the text must be refused: no digits after the prefix, trailing
  // letters, a sign or a leading space.
  const Case cases[] = {
      {"x2000", 0x2000},       {"0x2000", 0x2000}, {"0X5fff", 0x5FFF},   {"8192", 8192},
      {"0", 0},                {"xFFFFFFFF", 0xFFFFFFFF}, {"4294967295", 0xFFFFFFFF},
      {"4294967296", std::nullopt}, {"x100000000", std::nullopt},
      {"", std::nullopt},      {"x", std::nullopt}, {"0x", std::nullopt}, {"12abc", std::nullopt},
      {"-1", std::nullopt},    {" 5", std::nullopt}, {"x2g", std::nullopt},
  };
  for (const Case& c : cases) {
    // Comparing optionals checks presence and value together; the quotes make empty and space-led
    // inputs visible in a failure.
    EXPECT_EQ(ArgumentParser::ParseNumberArgument(c.text), c.value) << "'" << c.text << "'";
  }
}

TEST(ArgumentParser, BadCommandLinesAreUsageErrorsWithAReason) {
  struct Case {
    Args args;
    const char* message;
  };
  // Eight zero pixel rows, so that in `badIndex` only the index 8 (one past 0..7) is out of range.
  const Args zeros(8, "0");
  Args badIndex = {"lcd", "char", "8"};
  badIndex.insert(badIndex.end(), zeros.begin(), zeros.end());
  // Index 0, then rows where the fourth is 32, one past 0..31, so only that row is out of range.
  Args badRow = {"lcd", "char", "0", "0", "0", "32", "0", "0", "0", "0", "0"};
  const Case cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"splash"}, "'splash' needs one of its commands"},
      {{"splash", "paint"}, "unknown command 'splash paint'"},
      {{"--bogus", "list"}, "unknown option '--bogus'"},
      {{"--path"}, "option --path needs a value"},
      {{"--simulate=yes", "info"}, "--simulate takes normal or flasher, not 'yes'"},
      {{"flash", "read"}, "usage: vorlix4x20-cli flash read FILE [FROM TO]"},
      {{"info", "extra"}, "usage: vorlix4x20-cli info"},
      {{"flash", "read", "f.hex", "x100"}, "give both FROM and TO, or neither"},
      {{"flash", "read", "f.hex", "x6000", "0x2000"},
       "Start or end address eronated! (start>=end)\n"
       "start 0x6000 is not below end 0x2000 (addresses as x2000, 0x2000, 0X2000 or 8192)"},
      {{"flash", "erase", "x2000", "x2000"},
       "Start or end address eronated! (start>=end)\n"
       "start 0x2000 is not below end 0x2000 (addresses as x2000, 0x2000, 0X2000 or 8192)"},
      {{"compare", "a.hex", "b.hex", "--to", "0"},
       "Start or end address eronated! (start>=end)\n"
       "start 0x0000 is not below end 0x0000 (addresses as x2000, 0x2000, 0X2000 or 8192)"},
      {{"eeprom", "read", "e.hex", "12abc", "x10"}, "FROM: '12abc' is not a number"},
      {{"lcd", "backlight", "21"}, "LEVEL must be 0..20, not 21"},
      {{"lcd", "leds", "x100"}, "MASK must be 0..255, not x100"},
      {badIndex, "INDEX must be 0..7"},
      {badRow, "a pixel row must be 0..31, not 32"},
      {{"mode", "turbo"}, "mode takes normal or flasher, not 'turbo'"},
      {{"--simulate", "--sim-mode", "fast", "info"}, "--sim-mode takes normal or flasher"},
      {{"--sim-state", "s.txt", "info"}, "--sim-mode, --sim-profile and --sim-state need --simulate"},
      {{"--sim-profile", "strict", "info"}, "--sim-mode, --sim-profile and --sim-state need --simulate"},
      {{"--simulate", "--sim-profile", "hard", "info"}, "--sim-profile takes friendly, strict or slow, not 'hard'"},
      {{"info", "--keys"}, "--keys belongs to selftest and serve"},
      {{"info", "--write"}, "--keys, --write, --yes and --trace-file belong to selftest"},
      {{"selftest", "--trace-file"}, "option --trace-file needs a value"},
      {{"sim", "show"}, "sim show needs --simulate"},
      {{"info", "--dump"}, "--to and --dump belong to compare"},
      {{"serve", "--port", "70000"}, "--port must be 0..65535, not 70000"},
      {{"serve", "--keys", "9=Up"}, "--keys: '9': the module's keys are 1..8"},
      {{"serve", "--keys", "1=Up,ir:300=Down"}, "an infrared code is ir:0..255"},
      {{"serve", "--keys", "1="}, "'1=' needs the form KEY=NAME"},
      {{"info", "--port", "1"}, "--listen, --port and --keys belong to serve"},
  };
  for (const Case& c : cases) {
    ArgumentParser::Result result = ArgumentParser::Parse(c.args);
    // Names the expected message, so a failing line in the table can be told apart.
    SCOPED_TRACE(c.message);
    EXPECT_EQ(result.outcome, ArgumentParser::Outcome::Error);
    // A substring match, because the parser's message may carry more than the expected reason.
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
  }
}

TEST(ArgumentParser, HelpNamesItsTopicWhereverTheOptionStands) {
  struct Case {
    Args args;
    const char* topic;
  };
  // An empty topic stands for the program's own help. `--help`, `-h` or `help` may stand before,
  // between or after the command words.
  const Case cases[] = {
      {{"--help"}, ""},
      {{"help"}, ""},
      {{"flash", "--help"}, "flash"},
      {{"flash", "read", "-h"}, "flash read"},
      {{"-h", "lcd", "char"}, "lcd char"},
      {{"help", "splash", "upload"}, "splash upload"},
      // Help wins over arguments that would be wrong.
      {{"lcd", "backlight", "99", "--help"}, "lcd backlight"},
  };
  for (const Case& c : cases) {
    ArgumentParser::Result result = ArgumentParser::Parse(c.args);
    EXPECT_EQ(result.outcome, ArgumentParser::Outcome::Help) << c.topic;
    EXPECT_EQ(result.helpTopic, c.topic);
  }
}

TEST(ArgumentParser, RangesTakeTheirDefaultsOrBothGivenValues) {
  struct Case {
    Args args;
    std::vector<uint32_t> numbers;
  };
  // Without FROM and TO, flash takes 0x2000..0x6000 and eeprom takes 0x0000..0x0100. For `lcd
  // char`, `numbers` holds the index and then the eight rows, with "x1F" read as 31.
  const Case cases[] = {
      {{"flash", "erase"}, {0x2000, 0x6000}},
      {{"flash", "read", "f.hex"}, {0x2000, 0x6000}},
      {{"eeprom", "read", "e.hex"}, {0x0000, 0x0100}},
      {{"flash", "read", "f.hex", "8192", "0x4000"}, {8192, 0x4000}},
      {{"lcd", "char", "3", "31", "0", "x1F", "0", "0", "0", "0", "17"}, {3, 31, 0, 31, 0, 0, 0, 0, 17}},
  };
  for (const Case& c : cases) {
    ArgumentParser::Result result = ArgumentParser::Parse(c.args);
    ASSERT_EQ(result.outcome, ArgumentParser::Outcome::Run) << result.message;
    EXPECT_EQ(result.request.numbers, c.numbers);
  }
}

TEST(ArgumentParser, OptionsMayStandAnywhereBeforeTheEndMark) {
  // Options mixed among the file names; `--to=x100` is the equals form and gives `compareEnd` 256.
  ArgumentParser::Result compare = ArgumentParser::Parse({"compare", "a.hex", "--to=x100", "b.hex", "--dump", "-q"});
  ASSERT_EQ(compare.outcome, ArgumentParser::Outcome::Run) << compare.message;
  EXPECT_EQ(compare.request.texts, (Args{"a.hex", "b.hex"}));
  EXPECT_EQ(compare.request.compareEnd, 0x100u);
  EXPECT_TRUE(compare.request.dump);
  EXPECT_TRUE(compare.request.quiet);

  // `verify` is on unless `--no-verify` is given, even for a command that never writes.
  EXPECT_TRUE(compare.request.verify);
  ArgumentParser::Result write = ArgumentParser::Parse({"firmware", "write", "--no-verify", "fw.hex"});
  ASSERT_EQ(write.outcome, ArgumentParser::Outcome::Run) << write.message;
  EXPECT_FALSE(write.request.verify);

  // `--` ends option parsing, so "-5 C" is kept as text, while `--simulate` before it still
  // counts.
  ArgumentParser::Result text = ArgumentParser::Parse({"lcd", "text", "--simulate", "--", "-5 C"});
  ASSERT_EQ(text.outcome, ArgumentParser::Outcome::Run) << text.message;
  EXPECT_TRUE(text.request.simulate);
  EXPECT_EQ(text.request.texts, (Args{"-5 C"}));
}

// The window's spelling of the virtual module's mode and the command line's mean the same.
TEST(ArgumentParser, BothProgramsSpellingsOfTheVirtualModulesMode) {
  // `--simulate=flasher` and `--simulate --sim-mode flasher` must agree; `--simulate` alone gives
  // normal mode.
  const struct {
    Args args;
    bool flasher;
  } cases[] = {
      {{"--simulate=flasher", "info"}, true},
      {{"--simulate=normal", "info"}, false},
      {{"--simulate", "--sim-mode", "flasher", "info"}, true},
      {{"--simulate", "info"}, false},
  };
  for (const auto& c : cases) {
    ArgumentParser::Result result = ArgumentParser::Parse(c.args);
    ASSERT_EQ(result.outcome, ArgumentParser::Outcome::Run) << result.message;
    EXPECT_TRUE(result.request.simulate);
    EXPECT_EQ(result.request.simFlasher, c.flasher) << c.args[0];
  }
}

// Exit statuses are listed by number, and every command the program takes is in the help.
TEST(HelpText, ExitStatusesInOrderAndTheHelpCommandListed) {
  for (const CommandSpec& spec : CommandCatalog::All()) {
    const std::string help = HelpText::Topic(spec.words);
    // `substr` throws `std::out_of_range` when "Exit status:" is missing, which fails the test for
    // that command.
    std::istringstream lines(help.substr(help.find("Exit status:")));
    int last = -1;
    for (std::string line; std::getline(lines, line);) {
      int number = -1;
      // Only lines indented by exactly two spaces that begin with an integer are status lines.
      // Deeper-indented continuation lines are skipped, and so is the heading itself.
      if (line.rfind("  ", 0) != 0 || line[2] == ' ' || std::sscanf(line.c_str(), " %d", &number) != 1) continue;
      // Numbers must rise strictly: 0, 1, 2 passes, while a repeated or lower number fails.
      EXPECT_GT(number, last) << spec.words << ":\n" << help;
      last = number;
    }
  }
  // The program help must list the help command itself, indented and followed by a space.
  EXPECT_NE(HelpText::Program().find("\n  help [COMMAND] "), std::string::npos);
}

TEST(HelpText, EveryCommandHasItsOwnHelpThatFitsATerminal) {
  for (const CommandSpec& spec : CommandCatalog::All()) {
    const std::string help = HelpText::Topic(spec.words);
    // A long synopsis goes on under the first line.
    std::string usage = help.substr(0, help.find("\n\n"));
    // A wrapped synopsis continues on a line indented by seven spaces, under the text after
    // "Usage: ". Replacing the 8 characters "\n" plus seven spaces with one space rejoins it, so
    // "Usage: a\n       b" becomes "Usage: a b".
    for (size_t wrap; (wrap = usage.find("\n       ")) != std::string::npos;) usage.replace(wrap, 8, " ");
    EXPECT_EQ(usage, std::string("Usage: vorlix4x20-cli [OPTIONS] ") + spec.synopsis) << help;
    size_t start = 0;
    // Each newline-ended line must be at most 80 characters; a final line without a newline is not
    // measured.
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 80u) << spec.words << ": " << help.substr(start, end - start);
    }
  }
  // An unknown topic falls back to the program's help.
  EXPECT_EQ(HelpText::Topic("no such thing"), HelpText::Program());
}

// The help's ways to stop a command are the ones this system's users have: Windows sends a
// program no signals, but has Ctrl-Break and a console that can be closed under it.
TEST(HelpText, NamesTheWaysToStopThatThisSystemHas) {
  // The help as one line, so that a phrase that wraps is found all the same.
  const auto flat = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      // Runs of spaces and newlines collapse into one space, and leading ones are dropped: "a \n
      // b" becomes "a b".
      if (c == '\n' || c == ' ') {
        if (!out.empty() && out.back() != ' ') out += ' ';
      } else {
        out += c;
      }
    }
    return out;
  };
  struct Case {
    const char* topic;
    std::vector<std::string> named;
  };
#ifdef _WIN32
  // Signal names that must appear in no help on Windows.
  const std::vector<std::string> foreign = {"SIGINT", "SIGTERM", "SIGHUP"};
  const Case cases[] = {
      {"serve", {"runs until Ctrl-C or Ctrl-Break, or until its console is closed"}},
      {"provision",
       {"Ctrl-C or Ctrl-Break lets the steps under way finish", "closing the console"}},
      {"firmware write", {"stopped by a second Ctrl-C or Ctrl-Break", "closing the console"}},
  };
#else
  // Windows-only terms that must appear in no help elsewhere.
  const std::vector<std::string> foreign = {"Ctrl-Break", "console"};
  const Case cases[] = {
      {"serve", {"runs until SIGINT or SIGTERM"}},
      {"provision", {"Ctrl-C lets the steps under way finish"}},
      {"firmware write", {"stopped by a second Ctrl-C (SIGINT, SIGTERM or SIGHUP"}},
  };
#endif
  for (const Case& c : cases) {
    // Flattened, so a phrase wrapped across lines is still found.
    const std::string help = flat(HelpText::Topic(c.topic));
    for (const std::string& words : c.named) {
      EXPECT_NE(help.find(words), std::string::npos) << c.topic << ": " << words << "\n" << help;
    }
  }
  // The program help and every command's help; the forbidden words are single words, so the raw
  // text is searched.
  std::vector<std::string> topics = {HelpText::Program()};
  for (const CommandSpec& spec : CommandCatalog::All())
    topics.push_back(HelpText::Topic(spec.words));
  for (const std::string& help : topics) {
    for (const std::string& word : foreign) {
      EXPECT_EQ(help.find(word), std::string::npos) << word << " in\n" << help;
    }
  }
}

}  // namespace
