/*
 * Tests the module search of HIDDevices against emulated modules on a virtual bus. In the
 * Discovery fixture one ManualClock drives two ModuleEmulators, and the EmulatorBackend starts
 * with only the first attached. Each test then attaches the second module, injects an open error
 * or unplugs a module before calling FindDevice. The resulting HIDDescriptor is checked for its
 * path, report lengths and strings, and CreateChannel turns a found descriptor into a working
 * HIDDevice.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevices.h"
#include "hid/ModuleIdentity.h"
#include "support/ManualClock.h"

namespace {

class Discovery : public ::testing::Test {
 protected:
  // Fixes the module's manufacturer, both product strings and the vendor, so only the interface
  // type varies between calls.
  std::unique_ptr<HIDDescriptor> Find(int type) {
    return devices.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID, type);
  }

  ManualClock clock;
  ModuleEmulator first{clock};
  ModuleEmulator second{clock};
  EmulatorBackend backend{first};
  HIDDevices devices{backend, clock};
};

struct TypeCase {
  ModuleEmulator::Mode mode;
  int type;
  const char* path;  // null: nothing found
  int input;
  int output;
};

TEST_F(Discovery, EachInterfaceTypeFindsItsInterfaceOnly) {
  // Paths read virtual:<module>:<interface>. A normal module offers 64/64, 3/2 and 64/0
  // interfaces, and an unlisted type such as 7 lands on the 64/64 one. A flasher offers a single
  // 37/37 interface for every type tried here.
  const TypeCase cases[] = {
      {ModuleEmulator::Mode::Normal, 0, "virtual:0:0", 64, 64},
      {ModuleEmulator::Mode::Normal, 1, "virtual:0:1", 3, 2},
      {ModuleEmulator::Mode::Normal, 2, "virtual:0:2", 64, 0},
      {ModuleEmulator::Mode::Normal, 7, "virtual:0:0", 64, 64},  // any other type: the 64/64 one
      {ModuleEmulator::Mode::Flasher, 0, "virtual:0:0", 37, 37},
      {ModuleEmulator::Mode::Flasher, 2, "virtual:0:0", 37, 37},
  };
  for (const TypeCase& c : cases) {
    // Each case builds its own module, backend and search, so no state carries over from the
    // fixture or from earlier cases.
    ModuleEmulator module(clock, c.mode);
    EmulatorBackend single(module);
    HIDDevices search(single, clock);
    std::unique_ptr<HIDDescriptor> found =
        search.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID, c.type);
    SCOPED_TRACE(testing::Message() << "flasher=" << (c.mode == ModuleEmulator::Mode::Flasher) << " type=" << c.type);
    // ASSERT returns from the whole test on a miss, so a null descriptor is never dereferenced.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->DevicePath(), c.path);
    EXPECT_EQ(found->InputReportLength(), c.input);
    EXPECT_EQ(found->OutputReportLength(), c.output);
    EXPECT_EQ(found->Manufacturer(), "KORVATH CO");
    EXPECT_EQ(found->ProductId(), c.mode == ModuleEmulator::Mode::Flasher ? 0xF001 : 0xC001);
  }
}

TEST_F(Discovery, TwoModulesAreRefusedAndListed) {
  backend.Attach(second);
  testing::internal::CaptureStderr();
  // When two modules match, the search returns nothing rather than picking one, and it lists every
  // match on standard error.
  EXPECT_EQ(Find(0), nullptr);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Too many devices - set the -manuf, -product, -vendor, -pid propperly:\n"), std::string::npos);
  std::string line = "Manuf=KORVATH CO product=QDX-PANEL-20 vendor=4d8 pid=c001\n";
  size_t at = out.find(line);
  ASSERT_NE(at, std::string::npos) << out;
  // Searching again past the first hit proves that the identical line appears twice, once per
  // module.
  EXPECT_NE(out.find(line, at + 1), std::string::npos) << "both modules listed";
}

TEST_F(Discovery, ProductStringIsComparedExactly) {
  first.SetProductOverride(std::string("qdx-panel-20"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(Find(0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No device found - set the -manuf, -product, -vendor, -pid "
                                                        "propperly:\n"),
            std::string::npos);
}

TEST_F(Discovery, UnopenableInterfaceIsSkippedAndTheSearchGoesOn) {
  backend.Attach(second);
  // EBUSY on the first module's command interface is not a permission failure. The search skips
  // that interface, takes the second module's, and the flag stays false.
  backend.SetOpenError(EmulatorBackend::PathOf(0, 0), EBUSY);
  std::unique_ptr<HIDDescriptor> found = Find(0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->DevicePath(), "virtual:1:0");
  EXPECT_FALSE(devices.LastSearchLackedPermission());
}

TEST_F(Discovery, PermissionFailureOfTheModuleIsReported) {
  backend.SetOpenError(EmulatorBackend::PathOf(0, 0), EACCES);
  EXPECT_EQ(Find(0), nullptr);
  EXPECT_TRUE(devices.LastSearchLackedPermission());
  // The flag belongs to the last search only.
  backend.SetOpenError(EmulatorBackend::PathOf(0, 0), 0);
  EXPECT_NE(Find(0), nullptr);
  EXPECT_FALSE(devices.LastSearchLackedPermission());
  // Another vendor's device the user may not open is none of the module's business.
  EXPECT_EQ(devices.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, 0x1234, 0), nullptr);
  backend.SetOpenError(EmulatorBackend::PathOf(0, 0), EACCES);
  EXPECT_EQ(devices.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, 0x1234, 0), nullptr);
  EXPECT_FALSE(devices.LastSearchLackedPermission());
}

TEST_F(Discovery, ModuleOffTheBusIsNotFound) {
  first.Unplug();
  EXPECT_EQ(Find(0), nullptr);
  first.Plug();
  EXPECT_NE(Find(0), nullptr);
}

TEST_F(Discovery, ChannelOfAFoundInterfaceTalksToTheModule) {
  std::unique_ptr<HIDDevice> channel = devices.CreateChannel(Find(0));
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(channel->IsOpen());
  // The write goes through the emulated bus, and the module's LEDs take the report's second byte.
  EXPECT_TRUE(channel->WriteReport(HArray{0x81, 0x5A}));
  EXPECT_EQ(first.Leds(), 0x5A);
  // A null descriptor yields a null channel, not a closed one.
  EXPECT_EQ(devices.CreateChannel(nullptr), nullptr);
}

}  // namespace
