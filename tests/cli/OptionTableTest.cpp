#include <gtest/gtest.h>

#include "cli/ArgumentParser.h"
#include "cli/CommandSpec.h"
#include "cli/HelpText.h"

#include <cctype>
#include <sstream>
#include <utility>

namespace {

// A value the parser takes for each kind of option value not given by its choices.
std::string SampleValue(const OptionSpec& option) {
  const std::string value = option.value;
  if (*option.choices) return std::string(option.choices).substr(0, std::string(option.choices).find(' '));
  if (value == "N") return "2";
  if (value == "M:KIND") return "1:flasher";
  if (value == "PORT" || value == "END") return "x6000";
  if (value == "MAP") return "1=Up";
  return "value";
}

// The help, the manual page and the completion list the option table; every name in it
// must be one the parser takes, with a value exactly where the table says so.
TEST(OptionTableTest, ParserTakesEveryListedOption) {
  for (const OptionSpec& option : CommandCatalog::Options()) {
    for (const std::string& name : option.Names()) {
      std::vector<std::string> arguments{"--simulate", name};
      if (*option.value) arguments.push_back(SampleValue(option));
      arguments.push_back("info");
      ArgumentParser::Result result = ArgumentParser::Parse(arguments);
      EXPECT_NE(result.outcome, ArgumentParser::Outcome::Error) << name << ": " << result.message;
    }
  }
}

// A command's own options: each one the parser takes after that command (and no other
// command's), each one its synopsis shows.
TEST(OptionTableTest, ParserTakesEveryCommandsOwnOptions) {
  for (const CommandSpec& command : CommandCatalog::All()) {
    for (const OptionSpec& option : command.options) {
      for (const std::string& name : option.Names()) {
        SCOPED_TRACE(std::string(command.words) + " " + name);
        std::istringstream words(command.words);
        std::vector<std::string> arguments{"--simulate"};
        for (std::string word; words >> word;) arguments.push_back(word);
        for (int i = 0; i < command.minArgs; ++i) arguments.push_back("file" + std::to_string(i));
        arguments.push_back(name);
        if (*option.value) arguments.push_back(SampleValue(option));
        ArgumentParser::Result result = ArgumentParser::Parse(arguments);
        EXPECT_EQ(result.outcome, ArgumentParser::Outcome::Run) << result.message;
      }
      EXPECT_NE(std::string(command.synopsis).find(option.Names().front()), std::string::npos) << command.synopsis;
    }
  }
}

// Every command's help fits 80 columns, each of its options starts a line of its own,
// and in its exit-status list each status starts a line of its own and every
// continuation stands under its text, never at the margin.
TEST(OptionTableTest, EveryHelpIsLaidOutCleanly) {
  std::vector<std::pair<std::string, const std::vector<OptionSpec>*>> topics{{"", &CommandCatalog::Options()}};
  for (const CommandSpec& command : CommandCatalog::All()) topics.emplace_back(command.words, &command.options);
  for (const auto& [topic, options] : topics) {
    SCOPED_TRACE(topic);
    const std::string text = topic.empty() ? HelpText::Program() : HelpText::Topic(topic);
    for (const OptionSpec& option : *options) {
      EXPECT_NE(text.find(std::string("\n  ") + option.names + (*option.value ? " " : "  ")), std::string::npos)
          << option.names;
    }
    std::istringstream help(text);
    bool inStatus = false;
    size_t textColumn = 0;  // where the text of the last status starts
    for (std::string line; std::getline(help, line);) {
      EXPECT_LE(line.size(), 80u) << line;
      if (line == "Exit status:") {
        inStatus = true;
        textColumn = 0;
      } else if (inStatus && !line.empty()) {
        size_t digits = 2;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        const bool status = digits > 2 && line.compare(0, 2, "  ") == 0 && line.compare(digits, 2, "  ") == 0 &&
                            line.size() > digits + 2 && line[digits + 2] != ' ';
        if (status) {
          textColumn = digits + 2;
        } else {
          EXPECT_TRUE(textColumn > 0 && line.find_first_not_of(' ') == textColumn) << "'" << line << "'";
        }
      } else {
        inStatus = false;
      }
    }
  }
}

}  // namespace
