#include <gtest/gtest.h>

#include "cli/ArgumentParser.h"
#include "cli/CommandSpec.h"

namespace {

// The help, the manual page and the completion list the option table; every name in it
// must be one the parser takes, with a value exactly where the table says so.
TEST(OptionTableTest, ParserTakesEveryListedOption) {
  for (const OptionSpec& option : CommandCatalog::Options()) {
    for (const std::string& name : option.Names()) {
      std::vector<std::string> arguments{"--simulate", name};
      if (*option.value) {
        std::string choices = option.choices;
        arguments.push_back(choices.empty() ? "value" : choices.substr(0, choices.find(' ')));
      }
      arguments.push_back("info");
      ArgumentParser::Result result = ArgumentParser::Parse(arguments);
      EXPECT_NE(result.outcome, ArgumentParser::Outcome::Error) << name << ": " << result.message;
    }
  }
}

}  // namespace
