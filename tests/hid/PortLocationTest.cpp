#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HidapiBackend.h"
#include "support/ManualClock.h"
#include "tests/common/TempDir.h"

// Where a module is plugged in: the one thing about it that its mode switches and
// re-enumerations leave alone.
namespace {

TEST(PortLocation, ComesFromTheUsbInterfaceAHidrawNodeLiesUnder) {
  TempDir dir;
  namespace fs = std::filesystem;
  const struct {
    const char* node;
    const char* device;  // the folder the node's "device" link points to; empty: a plain folder
    const char* port;
  } cases[] = {
      {"hidraw3", "devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4/1-1.4:1.0/0003:04D8:C001.0005", "1-1.4"},
      {"hidraw4", "devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4/1-1.4:1.2/0003:04D8:C001.0006", "1-1.4"},
      {"hidraw5", "devices/pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0/0003:04D8:F001.0007", "3-2"},
      {"hidraw6", "devices/virtual/misc/uhid/0003:04D8:C001.0008", ""},
      {"hidraw7", "", ""},
  };
  fs::create_directories("class/hidraw");
  for (const auto& c : cases) {
    const fs::path node = fs::path("class/hidraw") / c.node;
    fs::create_directories(node);
    if (*c.device) {
      fs::create_directories(c.device);
      fs::create_symlink(fs::absolute(c.device), node / "device");
    } else {
      fs::create_directories(node / "device");
    }
  }
  HidapiBackend backend((dir.Path() / "class/hidraw").string());
  for (const auto& c : cases) {
    EXPECT_EQ(backend.PortLocationOf(std::string("/dev/") + c.node), c.port) << c.node;
  }
  EXPECT_EQ(backend.PortLocationOf("/dev/hidraw99"), "");
}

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
