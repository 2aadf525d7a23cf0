#include "app/GuiOptions.h"

#include <gtest/gtest.h>

#include "app/CVorlix4x20App.h"

namespace {

// The usage text and the manual page list the GUI's option table; every name in it must
// be one the GUI takes.
TEST(GuiOptionsTest, ParserTakesEveryListedOption) {
  for (const OptionSpec& option : GuiOptions::All()) {
    for (const std::string& name : option.Names()) {
      QStringList arguments{QStringLiteral("vorlix4x20"), QString::fromStdString(name)};
      if (*option.value) {
        const std::string choices = option.choices;
        arguments << QString::fromStdString(choices.empty() ? "1" : choices.substr(0, choices.find(' ')));
      }
      EXPECT_EQ(CVorlix4x20App::ParseArguments(arguments).error, QString()) << name;
    }
  }
}

}  // namespace
