#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "protocol/ModeSwitchTiming.h"
#include "protocol/Reports.h"
#include "session/ModuleSession.h"
#include "support/ManualClock.h"
#include "tests/provision/RenumberingBackend.h"

// The module session against virtual modules on a bus with Linux-like paths
// (new ones at every re-enumeration) and a fake clock: which module it follows
// across a mode switch, how long the switch takes, and when it gives up.
namespace {

using std::chrono::milliseconds;
using Mode = ModuleEmulator::Mode;

// Records what a switch shows, and lets a test act at the first look at the
// bus.
class RecordingWatch : public ModuleSession::SwitchWatch {
 public:
  void Announce(const std::string &title) override { titles.push_back(title); }
  void Progress(Clock::Duration elapsed, Clock::Duration limit) override {
    EXPECT_LE(elapsed, limit);
    if (looks++ == 0 && onFirstLook) onFirstLook();
  }
  std::vector<std::string> titles;
  int looks = 0;
  std::function<void()> onFirstLook;
};

// Virtual modules on one bus: ports 1-1.1, 1-1.2, ... in the order they are
// added.
struct Rig {
  ModuleEmulator &Add(Mode mode, ModuleProfile profile = ModuleProfile::Strict()) {
    modules.push_back(std::make_unique<ModuleEmulator>(clock, mode, std::move(profile)));
    virtualBus.Attach(*modules.back());
    return *modules.back();
  }

  ManualClock clock{milliseconds(50)};
  std::vector<std::unique_ptr<ModuleEmulator>> modules;
  EmulatorBackend virtualBus;
  RenumberingBackend bus{virtualBus, modules};
};

// The exit reports a module has received.
int ExitsReceived(const ModuleEmulator &module) {
  int exits = 0;
  for (const auto &[index, report] : module.ReceivedReports()) {
    if (!report.empty() && (report[0] == HID_REPORT_EXIT_KEYBOARD || report[0] == HID_REPORT_EXIT_FLASHER)) ++exits;
  }
  return exits;
}

class ModuleSessionTest : public ::testing::Test, public Rig {};

TEST_F(ModuleSessionTest, FollowsItsModuleToItsPortInTheModulesTimeWithAnotherBesideIt) {
  ModuleEmulator &beside = Add(Mode::Normal);
  ModuleEmulator &followed = Add(Mode::Normal);
  ModuleSession session(bus, clock, "1-1.2", nullptr);
  ASSERT_EQ(session.Connect(), ModuleSession::Search::Found);
  const std::string pathBefore = session.Descriptor()->DevicePath();

  for (const bool toFlasher : {true, false}) {
    SCOPED_TRACE(toFlasher);
    RecordingWatch watch;
    const Clock::Duration start = clock.Now();
    // The strict module leaves the first exit unanswered: the wait ends as it
    // leaves.
    ASSERT_EQ(session.SwitchMode(watch), ModuleSession::Switch::Done);
    const Clock::Duration took = clock.Now() - start;
    EXPECT_GE(took, ModuleProfile::Strict().restartTime);
    EXPECT_LE(took, ModuleProfile::Strict().restartTime + milliseconds(250));
    EXPECT_TRUE(watch.titles.empty()) << watch.titles.front();
    EXPECT_EQ(session.Descriptor()->PortLocation(), "1-1.2");
    EXPECT_EQ(session.Flasher(), toFlasher);
    EXPECT_EQ(followed.CurrentMode(), toFlasher ? Mode::Flasher : Mode::Normal);
    // The first version query after the restart goes unanswered; it was asked
    // again.
    EXPECT_NE(session.Protocol()->VersionMajor(), -1);
  }
  EXPECT_NE(session.Descriptor()->DevicePath(), pathBefore) << "the paths moved on";
  EXPECT_EQ(beside.CurrentMode(), Mode::Normal);
  EXPECT_EQ(ExitsReceived(beside), 0);
  for (Clock::Duration sleep : clock.Sleeps()) EXPECT_LE(sleep, ModeSwitchTiming::kBusLook);
}

TEST(ModuleSession, WhatHappensDuringTheSwitchDecidesItsOutcome) {
  struct Case {
    const char *name;
    bool blankFirmware;                                   // the boot loader has nothing to start
    Clock::Duration restartDelay;                         // of the followed module
    std::function<void(Rig &, ModuleEmulator &)> during;  // at the first look at the bus
    ModuleSession::Switch outcome;
    bool allTitles;  // the whole schedule passed: "Reconnecting 0 ..." to
                     // "Reconnecting FINAL ..."
  };
  const Case cases[] = {
      {"unplugged", false, milliseconds(1500), [](Rig &, ModuleEmulator &m) { m.Unplug(); },
       ModuleSession::Switch::NotBack, true},
      {"never back", false, Clock::Duration::max(), nullptr, ModuleSession::Switch::NotBack, true},
      {"another module appears", false, milliseconds(1500), [](Rig &rig, ModuleEmulator &) { rig.Add(Mode::Normal); },
       ModuleSession::Switch::Done, false},
      {"back in the mode it left", true, milliseconds(1500), nullptr, ModuleSession::Switch::CameBackUnchanged, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    ModuleEmulator &followed = rig.Add(Mode::Flasher);
    rig.Add(Mode::Normal);  // beside it all along
    followed.SetRestartDelay(c.restartDelay);
    if (c.blankFirmware) followed.WriteMemory(ModuleEmulator::Memory::Flash, 0x2000, std::vector<uint8_t>(64, 0xFF));
    ModuleSession session(rig.bus, rig.clock, "1-1.1", nullptr);
    ASSERT_EQ(session.Connect(), ModuleSession::Search::Found);
    RecordingWatch watch;
    if (c.during) watch.onFirstLook = [&] { c.during(rig, followed); };
    const Clock::Duration start = rig.clock.Now();
    EXPECT_EQ(session.SwitchMode(watch), c.outcome);
    if (c.allTitles) {
      EXPECT_EQ(watch.titles,
                (std::vector<std::string>{"Reconnecting 0 ...", "Reconnecting 1 ...", "Reconnecting 2 ...",
                                          "Reconnecting 3 ...", "Reconnecting 4 ...", "Reconnecting FINAL ..."}));
      // The limit counts from the module's leaving, after the exit request's own round trip.
      EXPECT_GE(rig.clock.Now() - start, ModeSwitchTiming::kGiveUp);
      EXPECT_LE(rig.clock.Now() - start, ModeSwitchTiming::kGiveUp + milliseconds(50));
      EXPECT_EQ(session.Protocol(), nullptr);
    } else {
      EXPECT_TRUE(watch.titles.empty());
      EXPECT_LE(rig.clock.Now() - start, c.restartDelay + milliseconds(250));
      ASSERT_NE(session.Descriptor(), nullptr);
      EXPECT_EQ(session.Descriptor()->PortLocation(), "1-1.1");
    }
  }
}

TEST_F(ModuleSessionTest, ConnectTakesTheModuleItHadBeforeOverOnePluggedInBeside) {
  Add(Mode::Normal);
  ModuleSession session(bus, clock, "", nullptr);
  ASSERT_EQ(session.Connect(), ModuleSession::Search::Found);
  session.Release();
  Add(Mode::Normal);
  ASSERT_EQ(session.Connect(), ModuleSession::Search::Found);
  EXPECT_EQ(session.Descriptor()->PortLocation(), "1-1.1");

  ModuleSession fresh(bus, clock, "", nullptr);
  EXPECT_EQ(fresh.Connect(), ModuleSession::Search::Several);
  EXPECT_EQ(fresh.Candidates().size(), 2u);
}

}  // namespace
