/*
 * Exercises the HEX comparison from both ends. CompareImages turns two SparseImages and a range
 * into text: differing bytes up to fifteen, then a stop notice, then a line for data below the
 * range and one for data beyond it. CompareHexFiles loads two files, runs the same comparison and,
 * when asked, writes a dump of each as f1.txt and f2.txt. DumpText and DumpSize lay an image out
 * in lines of 32 bytes. Files are written by relative name and read back through a TempDir.
 */
#include "protocol/HexCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "protocol/HexImage.h"
#include "protocol/HexRecordWriter.h"
#include "tests/common/TempDir.h"

namespace {

// Writes a HEX file of the image; 0xFF bytes stand for addresses the file leaves out.
void WriteHex(const std::string& name, const std::vector<uint8_t>& image) {
  // ASSERT_TRUE here returns only from this helper, so a failed write does not by itself stop the
  // calling test.
  ASSERT_TRUE(WriteHexImage(16, name, image.data(), static_cast<uint32_t>(image.size())));
}

// An image holding the bytes of a dense buffer, as a file of it would.
SparseImage Sparse(const std::vector<uint8_t>& bytes) {
  SparseImage image;
  // Every byte is stored as one run from address 0, 0xFF included, so unlike in a file from
  // WriteHex a 0xFF here counts as data.
  image.Store(0, bytes.data(), bytes.size());
  return image;
}

std::string DiffLine(uint32_t address, uint8_t a, uint8_t b) {
  // A line is at most 21 characters plus the terminator, e.g. "[00000010] 5A != FF\r\n", so 48
  // never truncates.
  char line[48];
  std::snprintf(line, sizeof line, "[%08X] %02X != %02X\r\n", address, a, b);
  return line;
}

// Follows the fifteenth listed line when one more difference lies inside the range; lines for data
// outside the range come after it.
const char* const kStop = "More than 15 differences found\r\nComparing stopped!\n";

}  // namespace

TEST(HexCompareTest, ResultTextListsDifferencesUpToTheLimit) {
  struct Case {
    const char* name;
    std::vector<uint32_t> differing;  // addresses where image 2 holds 0x00 instead of 0xFF
    uint32_t end;
    int listed;
    bool stopped;
    const char* outside;  // the line for data beyond the range, or null
  };
  const Case cases[] = {
      {"identical", {}, 64, 0, false, nullptr},
      {"one", {0x10}, 64, 1, false, nullptr},
      {"exactly the limit",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       64,
       15,
       false,
       nullptr},
      {"one over the limit",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       64,
       15,
       true,
       nullptr},
      {"twenty, spread out",
       {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39},
       64,
       15,
       true,
       nullptr},
      {"differences at and past the end are not compared, but said",
       {0x3F, 0x40},
       0x3F,
       0,
       false,
       "Not compared: data at 0x003F lies outside the compared range x0000\u2013x003F\r\n"},
      {"the limit and data past the end",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x40},
       0x20,
       15,
       true,
       "Not compared: data at 0x0020 lies outside the compared range x0000\u2013x0020\r\n"},
      {"empty range",
       {0},
       0,
       0,
       false,
       "Not compared: data at 0x0000 lies outside the compared range x0000\u2013x0000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At least 64 bytes, grown to one past the last listed address so each can be set, e.g. {0x3F,
    // 0x40} gives 65; the list must be ascending, since back() is taken as its highest.
    const uint32_t size = std::max<uint32_t>(64, c.differing.empty() ? 0 : c.differing.back() + 1);
    std::vector<uint8_t> image1(size, 0xFF), image2(size, 0xFF);
    for (uint32_t a : c.differing) image2[a] = 0x00;
    std::string expected;
    // Only the first `listed` addresses appear, in list order, so each table puts the addresses
    // inside the range first.
    for (int i = 0; i < c.listed; ++i) expected += DiffLine(c.differing[i], 0xFF, 0x00);
    if (c.stopped) expected += kStop;
    if (c.outside) expected += c.outside;
    if (expected.empty()) expected = "The two files are identical!";
    const CompareOutcome outcome =
        CompareImages(Sparse(image1), Sparse(image2), CompareRange::Of(0, c.end));
    EXPECT_EQ(outcome.text, expected);
    // Identical only when nothing at all was said: data outside the range alone, as in the empty
    // range, already makes the files differ.
    EXPECT_EQ(outcome.identical, expected == "The two files are identical!");
  }
}

// Without a range every address either file holds is compared; with one, data of either
// file below or beyond it is said, and the files are not called identical.
TEST(HexCompareTest, SaysWhatItCompared) {
  TempDir dir;
  // One record per byte, so each file holds exactly the listed addresses and nothing between them.
  auto write = [](const std::string& name, std::vector<std::pair<uint32_t, uint8_t>> bytes) {
    HexRecordWriter writer;
    ASSERT_TRUE(writer.Create(name));
    for (const auto& [address, value] : bytes) writer.WriteData(address, &value, 1);
    ASSERT_TRUE(writer.Finish());
  };
  write("a.hex", {{0x9000, 0x11}});
  write("b.hex", {{0x9000, 0x22}});
  write("c.hex", {{0x1000, 0x33}, {0x2000, 0x44}, {0x9000, 0x11}});
  // 0x8FFF lies beyond a range ending at 0x8000 but inside one ending at 0x9000, which is why
  // d.hex against itself is identical in the last case.
  write("d.hex", {{0x2000, 0x44}, {0x8FFF, 0x55}});
  struct Case {
    const char* file1;
    const char* file2;
    CompareRange range;
    std::string text;
  };
  const std::string identical = "The two files are identical!";
  const Case cases[] = {
      {"a.hex", "b.hex", CompareRange::Everything(), DiffLine(0x9000, 0x11, 0x22)},
      {"a.hex", "a.hex", CompareRange::Everything(), identical},
      {"c.hex", "c.hex", CompareRange::Everything(), identical},
      {"a.hex", "b.hex", CompareRange::Of(0x2000, 0x8000),
       "Not compared: data at 0x9000 lies outside the compared range x2000\u2013x8000\r\n"},
      {"a.hex", "b.hex", CompareRange::Of(0, 0x10000), DiffLine(0x9000, 0x11, 0x22)},
      // Below and beyond, from either file, each said once at its first address.
      {"c.hex", "d.hex", CompareRange::Of(0x2000, 0x8000),
       "Not compared: data at 0x1000 lies outside the compared range x2000\u2013x8000\r\n"
       "Not compared: data at 0x8FFF lies outside the compared range x2000\u2013x8000\r\n"},
      {"d.hex", "d.hex", CompareRange::Of(0x2000, 0x9000), identical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file1) + " " + c.file2 + " " +
                 (c.range.given ? c.range.Text() : "everything"));
    HexCompareResult result = CompareHexFiles(c.file1, c.file2, c.range, false);
    EXPECT_EQ(result.outcome, HexCompareResult::Compared);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.identical, c.text == identical);
  }
}

TEST(HexCompareTest, SparseImagesKeepTheLastRecordsBytes) {
  // Records stored in the given order; the image must read as a buffer written the same way.
  struct Store {
    uint64_t address;
    std::vector<uint8_t> bytes;
  };
  struct Case {
    const char* name;
    std::vector<Store> stores;
    size_t runs;  // separate runs afterwards
  };
  const Case cases[] = {
      {"in order, touching", {{0, {1, 2}}, {2, {3, 4}}, {4, {5}}}, 1},
      {"a gap keeps two runs", {{0, {1, 2}}, {8, {3}}}, 2},
      {"backwards, touching", {{4, {5}}, {2, {3, 4}}, {0, {1, 2}}}, 1},
      {"overwriting the middle", {{0, {1, 2, 3, 4}}, {1, {9, 9}}}, 1},
      {"bridging two runs", {{0, {1}}, {4, {5}}, {1, {2, 3, 4}}}, 1},
      {"covering several runs", {{2, {1}}, {5, {2}}, {0, {7, 7, 7, 7, 7, 7, 7, 7}}}, 1},
      {"overlapping the start of a run", {{4, {1, 2, 3}}, {2, {8, 8, 8}}}, 1},
      {"high addresses", {{0xFFFFFFF0u, {1, 2}}, {0x10, {3}}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SparseImage image;
    std::vector<int> expected(16, 0xFF);
    // The high-address case checks the 16 bytes from 0xFFFFFFF0, the top of the 32-bit space; the
    // others check from 0.
    uint64_t base = c.stores.front().address >= 0xFFFFFFF0u ? 0xFFFFFFF0u : 0;
    for (const Store& store : c.stores) {
      image.Store(store.address, store.bytes.data(), store.bytes.size());
      // The store at 0x10 lies below that window and so sets nothing expected, though it still
      // makes the second run.
      if (store.address < base) continue;
      // Later stores overwrite earlier ones here, so expected holds each address's last record,
      // which the image must match.
      for (size_t i = 0; i < store.bytes.size(); ++i) expected[store.address - base + i] = store.bytes[i];
    }
    // Touching or overlapping stores merge: in "bridging two runs" the store at 1 joins the runs
    // at 0 and 4 into one covering 0 to 4.
    EXPECT_EQ(image.Data().size(), c.runs);
    // Addresses no store reached must read 0xFF, the value expected starts with.
    for (uint64_t a = 0; a < 16; ++a) EXPECT_EQ(image.At(base + a), expected[a]) << a;
  }
}

TEST(HexCompareTest, DumpLayout) {
  std::vector<uint8_t> bytes(70);
  // Byte i is 0xA0 + i (up to 0xE5), so each offset can be told apart in the dump text.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xA0 + i);
  const SparseImage image = Sparse(bytes);
  auto hex = [&](uint32_t from, uint32_t count) {
    std::string s;
    char pair[4];
    for (uint32_t i = from; i < from + count; ++i) {
      std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
      s += pair;
    }
    return s;
  };
  // Full lines of 32 bytes, no line end after the last line.
  EXPECT_EQ(DumpText("dir/a.hex", image, 64), "dir/a.hex\r\n\r\n00000000: " + hex(0, 32) + "\r\n00000020: " + hex(32, 32));
  // A short last line holds what is left.
  EXPECT_EQ(DumpText("a.hex", image, 70),
            "a.hex\r\n\r\n00000000: " + hex(0, 32) + "\r\n00000020: " + hex(32, 32) + "\r\n00000040: " + hex(64, 6));
  // Beyond the data every byte is FF.
  EXPECT_EQ(DumpText("a.hex", image, 0x80).substr(DumpText("a.hex", image, 0x60).size()),
            "\r\n00000060: " + std::string(64, 'F'));
  // DumpSize must give the text's length without an image: here three lines with a short last one,
  // then four full lines.
  EXPECT_EQ(DumpSize("a.hex", 70), DumpText("a.hex", image, 70).size());
  EXPECT_EQ(DumpSize("a.hex", 0x80), DumpText("a.hex", image, 0x80).size());
}

TEST(HexCompareTest, ComparesFilesAndWritesBothDumps) {
  TempDir dir;
  // 0x11 bytes: 11 22 at the start and 5A at 0x10; WriteHex leaves the 0xFF bytes between them out
  // of the file.
  std::vector<uint8_t> one(0x11, 0xFF);
  one[0] = 0x11;
  one[1] = 0x22;
  one[0x10] = 0x5A;
  WriteHex("one.hex", one);
  WriteHex("two.hex", {0x11, 0x22});

  HexCompareResult result = CompareHexFiles("one.hex", "two.hex", CompareRange::Of(0, 0x40), true);
  EXPECT_EQ(result.outcome, HexCompareResult::Compared);
  // Only 0x10 differs: 5A against FF, as two.hex has no data there; addresses 2 to 0xF are in
  // neither file.
  EXPECT_EQ(result.text, DiffLine(0x10, 0x5A, 0xFF));
  EXPECT_TRUE(result.dumpProblems.empty());

  const std::string ff(64, 'F');
  // Each dump covers 0 to 0x40 in two lines, with absent bytes as FF: 1122, 14 bytes of FF, 5A at
  // 0x10, then 15 bytes of FF.
  EXPECT_EQ(dir.Read("f1.txt"), "one.hex\r\n\r\n00000000: 1122" + std::string(28, 'F') + "5A" +
                                    std::string(30, 'F') + "\r\n00000020: " + ff);
  EXPECT_EQ(dir.Read("f2.txt"), "two.hex\r\n\r\n00000000: 1122" + std::string(60, 'F') + "\r\n00000020: " + ff);
  EXPECT_EQ(std::filesystem::status(dir.Path() / "f1.txt").permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::others_read);
}

TEST(HexCompareTest, IdenticalFilesWithoutDumps) {
  TempDir dir;
  WriteHex("one.hex", {1, 2, 3});
  HexCompareResult result =
      CompareHexFiles("one.hex", "one.hex", CompareRange::Of(0, 0x200), false);
  EXPECT_EQ(result.outcome, HexCompareResult::Compared);
  EXPECT_EQ(result.text, "The two files are identical!");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "f1.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "f2.txt"));
}

TEST(HexCompareTest, WholeAddressSpaceComparesOnlyWhatTheFilesHold) {
  TempDir dir;
  // 16 KiB of firmware in each, one byte apart, and a record near the top of the space.
  HexRecordWriter writer;
  std::vector<uint8_t> block(0x4000, 0x5A);
  for (const char* name : {"a.hex", "b.hex"}) {
    ASSERT_TRUE(writer.Create(name));
    // Only b.hex gets the change, at block offset 0x1234, which the file places at 0x2000 + 0x1234
    // = 0x3234.
    if (name[0] == 'b') block[0x1234] = 0x00;
    for (uint32_t offset = 0; offset < block.size(); offset += 32) writer.WriteData(0x2000 + offset, &block[offset], 32);
    // The top record's second byte differs, 02 against 03, giving the difference at 0xFFFFFFF1.
    const uint8_t top[2] = {0x01, static_cast<uint8_t>(name[0] == 'a' ? 0x02 : 0x03)};
    writer.WriteData(0xFFFFFFF0u, top, 2);
    ASSERT_TRUE(writer.Finish());
  }
  const auto start = std::chrono::steady_clock::now();
  HexCompareResult result =
      CompareHexFiles("a.hex", "b.hex", CompareRange::Of(0, 0xFFFFFFFFu), false);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.text, DiffLine(0x3234, 0x5A, 0x00) + DiffLine(0xFFFFFFF1u, 0x02, 0x03));
  // Proportional to the data, not to the 4 GiB span (a scan of the span takes seconds).
  EXPECT_LT(took, std::chrono::milliseconds(500));
}

TEST(HexCompareTest, FailuresNameTheirCause) {
  TempDir dir;
  WriteHex("good.hex", {1});
  dir.Write("bad.hex", ":0100000001FF\r\n:00000001FF");  // wrong checksum
  std::filesystem::create_directory("folder");
  struct Case {
    const char* file1;
    const char* file2;
    HexCompareResult::Outcome outcome;
    std::string text;
  };
  const Case cases[] = {
      // The notice, and below it where and why.
      {"missing.hex", "good.hex", HexCompareResult::CannotLoadFile1,
       "Cannot load file 1\ncannot open missing.hex: No such file or directory"},
      {"good.hex", "missing.hex", HexCompareResult::CannotLoadFile2,
       "Cannot load file 2\ncannot open missing.hex: No such file or directory"},
      {"folder", "good.hex", HexCompareResult::CannotLoadFile1, "Cannot load file 1\ncannot open folder: Is a directory"},
      {"bad.hex", "good.hex", HexCompareResult::CannotLoadFile1, "Cannot load file 1\nline 1: checksum is FF, expected FE"},
      {"good.hex", "bad.hex", HexCompareResult::CannotLoadFile2, "Cannot load file 2\nline 1: checksum is FF, expected FE"},
      // Once two whole buffers of 4 GiB; now the size of the files.
      {"good.hex", "good.hex", HexCompareResult::Compared, "The two files are identical!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file1) + " " + c.file2);
    HexCompareResult result =
        CompareHexFiles(c.file1, c.file2, CompareRange::Of(0, 0xFFFFFFFFu), false);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.text, c.text);
  }
}

TEST(HexCompareTest, DumpsAreWrittenWholeOrNotAtAll) {
  TempDir dir;
  WriteHex("good.hex", {1, 2});
  // f2.txt cannot take the place of a folder: the dump fails, f1.txt is written, and
  // nothing half-written is left beside them.
  std::filesystem::create_directories("f2.txt/inside");
  // An older f1.txt, which the new dump must replace.
  dir.Write("f1.txt", "older dump");
  HexCompareResult result =
      CompareHexFiles("good.hex", "good.hex", CompareRange::Of(0, 0x40), true);
  EXPECT_EQ(result.outcome, HexCompareResult::Compared);
  ASSERT_EQ(result.dumpProblems.size(), 1u);
  EXPECT_EQ(result.dumpProblems[0], "cannot create f2.txt: Is a directory");
  // rfind from position 0 matches only at the start, so this checks that f1.txt now begins with
  // the new dump.
  EXPECT_EQ(dir.Read("f1.txt").rfind("good.hex\r\n\r\n00000000: 0102FF", 0), 0u);
  EXPECT_TRUE(std::filesystem::is_directory("f2.txt"));

  // A folder that does not exist.
  result = CompareHexFiles("good.hex", "good.hex", CompareRange::Of(0, 0x40), true, "missing");
  EXPECT_EQ(result.dumpProblems,
            (std::vector<std::string>{"cannot create missing/f1.txt: No such file or directory",
                                      "cannot create missing/f2.txt: No such file or directory"}));
  // No name containing ".txt." may be left in the folder after either call.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".txt."), std::string::npos) << entry.path();
  }
}
