/*
 * Tests how ReportDescriptor::Lengths turns a raw HID report descriptor into input and output
 * report lengths. It also tests how HidapiBackend finds a node's descriptor in sysfs, narrows
 * hidapi's wide strings and reports open errors. Lengths follow the capabilities' count: the
 * largest report of each direction, plus one byte for the report id whether ids are used or not.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "hid/HidapiBackend.h"
#include "hid/ReportDescriptor.h"
#include "tests/common/TempDir.h"

namespace {

// Vendor-defined application collection around the items under test.
std::vector<uint8_t> Collection(std::initializer_list<uint8_t> items) {
  std::vector<uint8_t> d{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
  for (uint8_t item : items) d.push_back(item);
  d.push_back(0xC0);
  return d;
}

// numbered says whether the descriptor declares report ids. When valid is false the descriptor
// could not be parsed, and the lengths are not compared.
struct DescriptorCase {
  const char* name;
  std::vector<uint8_t> descriptor;
  int input;
  int output;
  bool numbered;
  bool valid;
};

TEST(ReportDescriptor, LengthsAsTheCapabilitiesCountThem) {
  // Expected values include the id byte, so 64 data bytes without ids count 65, while a direction
  // with no reports counts 0, not 1. Truncated items, truncated long items and a pop with nothing
  // pushed make the whole descriptor invalid. An empty descriptor is valid, with both lengths 0.
  const DescriptorCase cases[] = {
      {"64/64 without report ids", Collection({0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02}),
       64, 64, false, true},
      {"64-byte data without ids is 65", Collection({0x75, 0x08, 0x95, 0x40, 0x81, 0x02}), 65, 0, false, true},
      {"several ids: the largest counts",
       Collection({0x85, 0x01, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x85, 0x02, 0x95, 0x14, 0x81, 0x02, 0x85, 0x01,
                   0x95, 0x3F, 0x91, 0x02}),
       64, 64, true, true},
      {"64/0 with an id", Collection({0x85, 0x11, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02}), 64, 0, true, true},
      {"3/2", Collection({0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0x95, 0x01, 0x91, 0x02}), 3, 2, false, true},
      {"37/37", Collection({0x75, 0x08, 0x95, 0x24, 0x81, 0x02, 0x91, 0x02}), 37, 37, false, true},
      {"fields of one id add up; bits round up to bytes",
       Collection({0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x05, 0x95, 0x01, 0x81, 0x03, 0x75, 0x08, 0x95, 0x02, 0x81,
                   0x02, 0x75, 0x04, 0x95, 0x03, 0x91, 0x02}),
       4, 3, false, true},
      {"ids split across directions",
       Collection({0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x85, 0x02, 0x95, 0x01, 0x91, 0x02}), 9, 2, true,
       true},
      {"pop restores size and count", Collection({0x75, 0x08, 0x95, 0x3F, 0xA4, 0x75, 0x01, 0x95, 0x01, 0xB4, 0x81, 0x02}),
       64, 0, false, true},
      {"long item skipped", Collection({0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x24, 0x81, 0x02}), 37, 0, false,
       true},
      {"four-byte item data", Collection({0x75, 0x08, 0x97, 0x3F, 0x00, 0x00, 0x00, 0x81, 0x02}), 64, 0, false, true},
      {"feature reports only", Collection({0x75, 0x08, 0x95, 0x07, 0xB1, 0x02}), 0, 0, false, true},
      {"empty descriptor", {}, 0, 0, false, true},
      {"item cut short", {0x75, 0x08, 0x95}, 0, 0, false, false},
      {"long item cut short", {0xFE, 0x05, 0x10, 0xAA}, 0, 0, false, false},
      {"pop without push", Collection({0xB4, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02}), 0, 0, false, false},
  };
  for (const DescriptorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReportLengths lengths = ReportDescriptor::Lengths(c.descriptor);
    EXPECT_EQ(lengths.valid, c.valid);
    // The lengths of an invalid result carry no meaning, so only validity is checked for it.
    if (!c.valid) continue;
    EXPECT_EQ(lengths.input, c.input);
    EXPECT_EQ(lengths.output, c.output);
    EXPECT_EQ(lengths.numbered, c.numbered);
  }
}

// The backend reads <root>/<node name>/device/report_descriptor, where the node name is the last
// part of the /dev path. hidraw8 has no such file, so its lengths are invalid.
TEST(HidapiBackend, ReportLengthsComeFromTheNodesDescriptorInSysfs) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "hidraw7" / "device");
  std::vector<uint8_t> descriptor = Collection({0x75, 0x08, 0x95, 0x24, 0x81, 0x02, 0x91, 0x02});
  std::ofstream(dir.Path() / "hidraw7" / "device" / "report_descriptor", std::ios::binary)
      .write(reinterpret_cast<const char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));

  HidapiBackend backend(dir.Path().string());
  ReportLengths lengths = backend.LengthsOf("/dev/hidraw7");
  EXPECT_TRUE(lengths.valid);
  EXPECT_EQ(lengths.input, 37);
  EXPECT_EQ(lengths.output, 37);
  EXPECT_FALSE(backend.LengthsOf("/dev/hidraw8").valid);
}

// Null and empty both read as the placeholder. Each character keeps only its low byte, a zero low
// byte ends the string, and the result stops at 256 characters, so 300 x's come back as 256.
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
      {L"\u0141b", "Ab"},      // U+0141 keeps its low byte 0x41
      {L"ab\u0100cd", "ab"},  // a character whose low byte is 0 ends the string
      {longText.c_str(), std::string(256, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(HidapiBackend::Narrow(c.text), c.narrow);
}

// The failure reaches the caller as a null connection, with the errno value in the out parameter.
TEST(HidapiBackend, OpeningAMissingNodeFailsWithItsError) {
  HidapiBackend backend;
  int error = 0;
  EXPECT_EQ(backend.Open("/dev/hidraw-missing-for-test", &error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

}  // namespace
