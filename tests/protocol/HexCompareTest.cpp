#include "protocol/HexCompare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "protocol/HexImage.h"
#include "tests/common/TempDir.h"

namespace {

// Writes a HEX file of the image; 0xFF bytes stand for addresses the file leaves out.
void WriteHex(const std::string& name, const std::vector<uint8_t>& image) {
  ASSERT_TRUE(WriteHexImage(16, name, image.data(), static_cast<uint32_t>(image.size())));
}

std::string DiffLine(uint32_t address, uint8_t a, uint8_t b) {
  char line[48];
  std::snprintf(line, sizeof line, "[%08X] %02X != %02X\r\n", address, a, b);
  return line;
}

const char* const kStop = "More than 15 differences found\r\nComparing stopped!\n";

}  // namespace

TEST(HexCompareTest, ResultTextListsDifferencesUpToTheLimit) {
  struct Case {
    const char* name;
    std::vector<uint32_t> differing;  // addresses where image 2 holds 0x00 instead of 0xFF
    uint32_t end;
    int listed;
    bool stopped;
  };
  const Case cases[] = {
      {"identical", {}, 64, 0, false},
      {"one", {0x10}, 64, 1, false},
      {"exactly the limit", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 64, 15, false},
      {"one over the limit", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 64, 15, true},
      {"twenty, spread out", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39}, 64, 15, true},
      {"differences at and past the end are not compared", {0x3F, 0x40}, 0x3F, 0, false},
      {"empty range", {0}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image1(65, 0xFF), image2(65, 0xFF);  // room for the address past the end
    for (uint32_t a : c.differing) image2[a] = 0x00;
    std::string expected;
    for (int i = 0; i < c.listed; ++i) expected += DiffLine(c.differing[i], 0xFF, 0x00);
    if (c.stopped) expected += kStop;
    if (expected.empty()) expected = "The two files are identical!";
    EXPECT_EQ(CompareImages(image1.data(), image2.data(), c.end), expected);
  }
}

TEST(HexCompareTest, DumpLayout) {
  std::vector<uint8_t> image(70);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(0xA0 + i);
  auto bytes = [&](uint32_t from, uint32_t count) {
    std::string s;
    char pair[4];
    for (uint32_t i = from; i < from + count; ++i) {
      std::snprintf(pair, sizeof pair, "%02X", image[i]);
      s += pair;
    }
    return s;
  };
  // Full lines of 32 bytes, no line end after the last line.
  EXPECT_EQ(DumpText("dir/a.hex", image.data(), 64),
            "dir/a.hex\r\n\r\n00000000: " + bytes(0, 32) + "\r\n00000020: " + bytes(32, 32));
  // A short last line holds what is left.
  EXPECT_EQ(DumpText("a.hex", image.data(), 70), "a.hex\r\n\r\n00000000: " + bytes(0, 32) +
                                                     "\r\n00000020: " + bytes(32, 32) + "\r\n00000040: " +
                                                     bytes(64, 6));
}

TEST(HexCompareTest, ComparesFilesAndWritesBothDumps) {
  TempDir dir;
  std::vector<uint8_t> one(0x11, 0xFF);
  one[0] = 0x11;
  one[1] = 0x22;
  one[0x10] = 0x5A;
  WriteHex("one.hex", one);
  WriteHex("two.hex", {0x11, 0x22});

  HexCompareResult result = CompareHexFiles("one.hex", "two.hex", 0x40, true);
  EXPECT_EQ(result.outcome, HexCompareResult::Compared);
  EXPECT_EQ(result.text, DiffLine(0x10, 0x5A, 0xFF));

  const std::string ff(64, 'F');
  EXPECT_EQ(dir.Read("f1.txt"), "one.hex\r\n\r\n00000000: 1122" + std::string(28, 'F') + "5A" +
                                    std::string(30, 'F') + "\r\n00000020: " + ff);
  EXPECT_EQ(dir.Read("f2.txt"), "two.hex\r\n\r\n00000000: 1122" + std::string(60, 'F') + "\r\n00000020: " + ff);
}

TEST(HexCompareTest, IdenticalFilesWithoutDumps) {
  TempDir dir;
  WriteHex("one.hex", {1, 2, 3});
  HexCompareResult result = CompareHexFiles("one.hex", "one.hex", 0x200, false);
  EXPECT_EQ(result.outcome, HexCompareResult::Compared);
  EXPECT_EQ(result.text, "The two files are identical!");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "f1.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "f2.txt"));
}

TEST(HexCompareTest, FailuresNameTheirCause) {
  TempDir dir;
  WriteHex("good.hex", {1});
  dir.Write("bad.hex", ":0100000001FF\r\n:00000001FF");  // wrong checksum
  struct Case {
    const char* file1;
    const char* file2;
    uint32_t end;
    uint64_t budget;
    HexCompareResult::Outcome outcome;
    std::string text;
  };
  const Case cases[] = {
      // The notice, and below it where and why.
      {"missing.hex", "good.hex", 16, 0, HexCompareResult::CannotLoadFile1,
       "Cannot load file 1\ncannot be opened: No such file or directory"},
      {"good.hex", "missing.hex", 16, 0, HexCompareResult::CannotLoadFile2,
       "Cannot load file 2\ncannot be opened: No such file or directory"},
      {"bad.hex", "good.hex", 16, 0, HexCompareResult::CannotLoadFile1,
       "Cannot load file 1\nline 1: checksum is FF, expected FE"},
      {"good.hex", "bad.hex", 16, 0, HexCompareResult::CannotLoadFile2,
       "Cannot load file 2\nline 1: checksum is FF, expected FE"},
      // Two buffers of 0x80000000 bytes do not fit in 1 GiB: refused before anything is read.
      {"missing.hex", "missing.hex", 0x80000000u, 1u << 30, HexCompareResult::NoMemory,
       "Not enough memory to compare 2147483648 bytes!"},
      {"good.hex", "good.hex", 16, 32, HexCompareResult::Compared, "The two files are identical!"},
      {"good.hex", "good.hex", 17, 32, HexCompareResult::NoMemory, "Not enough memory to compare 17 bytes!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file1) + " " + c.file2);
    HexCompareResult result = CompareHexFiles(c.file1, c.file2, c.end, true, "", c.budget);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.text, c.text);
    // Dumps only come with a finished compare.
    EXPECT_EQ(std::filesystem::exists(dir.Path() / "f1.txt"), c.outcome == HexCompareResult::Compared);
    std::filesystem::remove(dir.Path() / "f1.txt");
  }
}
