#include "app/GuiOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

// The manual page's examples are command lines the GUI takes as they stand.
TEST(GuiOptionsTest, ExamplesAreCommandLinesItTakes) {
  std::istringstream examples(GuiOptions::Examples());
  int commands = 0;
  for (std::string line; std::getline(examples, line);) {
    if (line.rfind("  ", 0) != 0) continue;
    ++commands;
    QStringList arguments = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_EQ(arguments.value(0), QStringLiteral("vorlix4x20")) << line;
    EXPECT_EQ(CVorlix4x20App::ParseArguments(arguments).error, QString()) << line;
  }
  EXPECT_GT(commands, 0);
}

}  // namespace
