#include <gtest/gtest.h>

#include "app/CVorlix4x20App.h"

namespace {

TEST(ShellApp, CommandLineChoosesTheVirtualModuleAndItsMode) {
  struct Case {
    QStringList arguments;
    bool simulate;
    bool flasher;
    bool understood;
  } cases[] = {
      {{"vorlix4x20"}, false, false, true},
      {{"vorlix4x20", "--simulate"}, true, false, true},
      {{"vorlix4x20", "--simulate=flasher"}, true, true, true},
      {{"vorlix4x20", "--simulate=normal"}, true, false, true},
      {{"vorlix4x20", "--simulate=bogus"}, false, false, false},
      {{"vorlix4x20", "--flasher"}, false, false, false},
  };
  for (const Case& c : cases) {
    CVorlix4x20App::Options options = CVorlix4x20App::ParseArguments(c.arguments);
    QString line = c.arguments.join(' ');
    EXPECT_EQ(options.error.isEmpty(), c.understood) << line.toStdString();
    if (!c.understood) continue;
    EXPECT_EQ(options.simulate, c.simulate) << line.toStdString();
    EXPECT_EQ(options.flasher, c.flasher) << line.toStdString();
  }
}

TEST(ShellApp, CommandLineChoosesTheVirtualModulesProfile) {
  struct Case {
    QStringList arguments;
    const char* profile;  // null: not understood
  } cases[] = {
      {{"vorlix4x20", "--simulate"}, "friendly"},
      {{"vorlix4x20", "--simulate", "--sim-profile=strict"}, "strict"},
      {{"vorlix4x20", "--sim-profile", "friendly", "--simulate"}, "friendly"},
      {{"vorlix4x20", "--simulate", "--sim-profile=hard"}, nullptr},
  };
  for (const Case& c : cases) {
    CVorlix4x20App::Options options = CVorlix4x20App::ParseArguments(c.arguments);
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(options.error.isEmpty(), c.profile != nullptr);
    if (c.profile) {
      EXPECT_EQ(options.simProfile.toStdString(), c.profile);
    }
  }
}

}  // namespace
