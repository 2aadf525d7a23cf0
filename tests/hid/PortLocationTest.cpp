#include <gtest/gtest.h>

#include <map>
#include <set>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "support/ManualClock.h"

// Where a module is plugged in: the one thing about it that its mode switches and
// re-enumerations leave alone.
namespace {

TEST(PortLocation, TheVirtualBusGivesEachModuleAPortOfItsOwn) {
  ManualClock clock;
  ModuleEmulator normal(clock);
  ModuleEmulator flasher(clock, ModuleEmulator::Mode::Flasher);
  EmulatorBackend backend({&normal, &flasher});
  std::map<std::string, std::set<std::string>> portsByModule;
  for (const HidInterfaceInfo& info : backend.Enumerate()) portsByModule[info.path.substr(0, 9)].insert(info.portLocation);
  EXPECT_EQ(portsByModule, (std::map<std::string, std::set<std::string>>{{"virtual:0", {"1-1.1"}},
                                                                          {"virtual:1", {"1-1.2"}}}));
}

}  // namespace
