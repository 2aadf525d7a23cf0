#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "server/ModuleLink.h"
#include "session/ModuleSession.h"
#include "support/Clock.h"
#include "tests/server/ServerHarness.h"

namespace {

// Nothing to show while a module switches; the link is what is watched.
class SilentWatch : public ModuleSession::SwitchWatch {
 public:
  void Announce(const std::string &) override {}
  void Progress(Clock::Duration, Clock::Duration) override {}
};

TEST(ModuleLink, FollowsItsModuleAcrossAModeSwitchAndLeavesTheOneBesideAlone) {
  ModuleEmulator beside(Clock::Real());
  ModuleEmulator shown(Clock::Real());
  EmulatorBackend backend(std::vector<ModuleEmulator *>{&beside, &shown});
  ModuleLink link(backend, Clock::Real(), "1-1.2", nullptr);
  link.Start();
  DisplayState frame;
  frame.At(0, 1) = 'A';
  link.Show(frame);
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return shown.DisplayRows()[1][0] == 'A'; }));

  // Someone switches the module to flasher mode and back: the link lets go and
  // finds it again at its port, and draws the frame anew on the fresh start.
  ModuleSession switcher(backend, Clock::Real(), "1-1.2", nullptr);
  ASSERT_EQ(switcher.Connect(), ModuleSession::Search::Found);
  SilentWatch watch;
  ASSERT_EQ(switcher.SwitchMode(watch), ModuleSession::Switch::Done);
  ASSERT_EQ(switcher.SwitchMode(watch), ModuleSession::Switch::Done);
  switcher.Release();
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return link.Connections() == 2; }));
  EXPECT_TRUE(ServerHarness::WaitFor([&] { return shown.DisplayRows()[1][0] == 'A'; }));
  EXPECT_TRUE(beside.ReceivedReports().empty()) << "the module beside was never opened";
  link.Stop();
}

}  // namespace
