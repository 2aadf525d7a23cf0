#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hid/WindowsHidBackend.h"
#include "session/ModuleBus.h"
#include "tests/hid/FakeWindowsHidCalls.h"

// Two modules on Windows' HID services, scripted: each is known by its port, in either mode,
// though every mode switch gives it new device paths.
namespace {

using Device = FakeWindowsHidCalls::Device;

Device Interface(const std::string& path, uint32_t node, uint16_t productId, int input,
                 int output) {
  Device d;
  d.path = path;
  d.node = node;
  d.attributes.productId = productId;
  if (productId == 0xF001) d.product = u"QDX-PANEL-20 Flasher";
  d.caps.inputReportLength = static_cast<uint16_t>(input);
  d.caps.outputReportLength = static_cast<uint16_t>(output);
  return d;
}

// A module in normal mode: three interfaces below one USB device in the port.
std::vector<Device> Normal(const std::string& name, uint32_t firstNode) {
  return {Interface(name + "&mi_00", firstNode, 0xC001, 64, 64),
          Interface(name + "&mi_01", firstNode + 1, 0xC001, 3, 2),
          Interface(name + "&mi_02", firstNode + 2, 0xC001, 64, 0)};
}

TEST(WindowsModuleBus, FollowsEachModuleByItsPortAcrossAModeSwitch) {
  auto calls = std::make_shared<FakeWindowsHidCalls>();
  calls->PlugIn(30, "USB\\VID_04D8&PID_C001\\5&AB12&0&3", 3, {11, 12, 13});
  calls->PlugIn(31, "USB\\VID_04D8&PID_C001\\5&AB12&0&4", 4, {21, 22, 23});
  calls->devices = Normal("hid#first", 11);
  for (const Device& d : Normal("hid#second", 21)) calls->devices.push_back(d);
  WindowsHidBackend backend(calls);
  ModuleBus bus(backend);

  std::vector<std::string> keys;
  for (const HidInterfaceInfo& module : bus.Modules()) keys.push_back(ModuleBus::KeyOf(module));
  EXPECT_EQ(keys, (std::vector<std::string>{"pci0.1400-2.3", "pci0.1400-2.4"}));

  // The first switches to flasher mode: its interfaces go, a flasher device comes in its
  // port under a new path.
  calls->PlugIn(70, "USB\\VID_04D8&PID_F001\\5&AB12&0&3", 3, {61});
  calls->devices.erase(calls->devices.begin(), calls->devices.begin() + 3);
  calls->devices.push_back(Interface("hid#flasher", 61, 0xF001, 37, 37));

  const std::optional<HidInterfaceInfo> first = bus.Find("pci0.1400-2.3");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->path, "hid#flasher");
  EXPECT_TRUE(ModuleBus::IsFlasher(*first));
  EXPECT_TRUE(ModuleBus::Names(*first, "pci0.1400-2.3"));
  const std::optional<HidInterfaceInfo> input = bus.InterfaceOf("pci0.1400-2.4", 2);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->path, "hid#second&mi_02");
  EXPECT_FALSE(bus.Find("pci0.1400-2.5"));
}

}  // namespace
