#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hid/HidapiBackend.h"
#include "tests/common/TempDir.h"

// The hidapi backend on Linux: report lengths and port locations from sysfs, strings from
// hidapi's wide characters, errors from the hidraw nodes.
namespace {

TEST(HidapiBackend, ReportLengthsComeFromTheNodesDescriptorInSysfs) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "hidraw7" / "device");
  // A vendor collection with 36 data bytes each way and no report ids: 37 as the
  // capabilities count them.
  std::vector<uint8_t> descriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75,
                                     0x08, 0x95, 0x24, 0x81, 0x02, 0x91, 0x02, 0xC0};
  std::ofstream(dir.Path() / "hidraw7" / "device" / "report_descriptor", std::ios::binary)
      .write(reinterpret_cast<const char*>(descriptor.data()),
             static_cast<std::streamsize>(descriptor.size()));

  HidapiBackend backend(dir.Path().string());
  ReportLengths lengths = backend.LengthsOf("/dev/hidraw7");
  EXPECT_TRUE(lengths.valid);
  EXPECT_EQ(lengths.input, 37);
  EXPECT_EQ(lengths.output, 37);
  EXPECT_FALSE(backend.LengthsOf("/dev/hidraw8").valid);
}

TEST(HidapiBackend, StringsKeepTheLowByteOfEachCharacter) {
  std::wstring longText(300, L'x');
  struct Case {
    const wchar_t* text;
    std::string narrow;
  };
  const Case cases[] = {
      {nullptr, "- not present -"},
      {L"", "- not present -"},
      {L"KORVATH CO", "KORVATH CO"},
      {L"\u0141b", "Ab"},     // U+0141 keeps its low byte 0x41
      {L"ab\u0100cd", "ab"},  // a character whose low byte is 0 ends the string
      {longText.c_str(), std::string(256, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(HidapiBackend::Narrow(c.text), c.narrow);
}

TEST(HidapiBackend, OpeningAMissingNodeFailsWithItsError) {
  HidapiBackend backend;
  int error = 0;
  EXPECT_EQ(backend.Open("/dev/hidraw-missing-for-test", &error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

TEST(PortLocation, ComesFromTheUsbInterfaceAHidrawNodeLiesUnder) {
  TempDir dir;
  namespace fs = std::filesystem;
  const struct {
    const char* node;
    const char* device;  // the folder the node's "device" link points to; empty: a plain folder
    const char* port;
  } cases[] = {
      {"hidraw3", "devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4/1-1.4:1.0/0003:04D8:C001.0005",
       "1-1.4"},
      {"hidraw4", "devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4/1-1.4:1.2/0003:04D8:C001.0006",
       "1-1.4"},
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

}  // namespace
