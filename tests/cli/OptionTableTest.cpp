#include <gtest/gtest.h>

#include "cli/ArgumentParser.h"
#include "cli/CommandSpec.h"

namespace {

// A value the parser takes for each kind of option value not given by its choices.
std::string SampleValue(const OptionSpec& option) {
  const std::string value = option.value;
  if (*option.choices) return std::string(option.choices).substr(0, std::string(option.choices).find(' '));
  if (value == "N") return "2";
  if (value == "M:KIND") return "1:flasher";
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

}  // namespace
