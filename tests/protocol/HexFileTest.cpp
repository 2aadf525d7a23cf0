/*
 * Checks the reading and writing of HEX record files. WriteHexImage emits an address record, data
 * records and an end record, and LoadHexImage must read the result back to the same bytes. HEXFile
 * checks every line's form in Open, which must succeed before NextRecord parses and checksums
 * records one at a time. LoadHexImage and ValidateHexFile both read whole files, and
 * ValidateHexFile names the failing line and the reason. Each test writes its input into a TempDir
 * and reads output files back from it, and Record builds lines with correct checksums so that
 * expected text need not be written out by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "protocol/HEXFile.h"
#include "protocol/HexImage.h"
#include "tests/common/TempDir.h"

namespace {

// A record line without its line end, checksum computed.
std::string Record(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
  // Upper-case digits, so that lines built here compare equal to what WriteHexImage writes.
  static const char* digits = "0123456789ABCDEF";
  // Header bytes in record order: count, address high byte, address low byte, type. The count is
  // cast to one byte, so callers pass at most 255 data bytes.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                                static_cast<uint8_t>(address), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  // The checksum is the two's complement of the byte sum's low byte. For count 3, address 0, type
  // 0 and data 01 02 03 the sum is 9, and -9 gives F7, as in the expected text of
  // ThreeBytesGiveTheExactForm.
  bytes.push_back(static_cast<uint8_t>(-sum));
  std::string line = ":";
  for (uint8_t b : bytes) {
    // High nibble first, then low, giving two hex digits per byte.
    line += digits[b >> 4];
    line += digits[b & 15];
  }
  return line;
}

TEST(WriteHexImageTest, ThreeBytesGiveTheExactForm) {
  TempDir dir;
  const uint8_t data[] = {1, 2, 3};
  // Record length 32. The first line is a type 04 record with base 0: its sum 02+04 = 06 gives
  // checksum FA. Every line ends in CR LF.
  ASSERT_TRUE(WriteHexImage(32, "out.hex", data, 3));
  EXPECT_EQ(dir.Read("out.hex"), ":020000040000FA\r\n:03000000010203F7\r\n:00000001FF\r\n");
}

TEST(WriteHexImageTest, RecordsSplitAtRecordLength) {
  TempDir dir;
  std::vector<uint8_t> data(70);
  // Multiplying by 7 makes every byte distinct from its neighbours, so a record split at the wrong
  // place changes the expected text.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  // 70 bytes at 32 per record give records of 32, 32 and 6 bytes at 0x00, 0x20 and 0x40.
  ASSERT_TRUE(WriteHexImage(32, "out.hex", data.data(), 70));
  std::string expected = ":020000040000FA\r\n";
  expected += Record(0, 0x0000, {data.begin(), data.begin() + 32}) + "\r\n";
  expected += Record(0, 0x0020, {data.begin() + 32, data.begin() + 64}) + "\r\n";
  expected += Record(0, 0x0040, {data.begin() + 64, data.end()}) + "\r\n";
  expected += ":00000001FF\r\n";
  EXPECT_EQ(dir.Read("out.hex"), expected);
}

TEST(WriteHexImageTest, EmptyImageHasOnlyAddressAndEndRecords) {
  TempDir dir;
  // A null pointer with length 0 is accepted, and the address and end records are still written.
  ASSERT_TRUE(WriteHexImage(32, "out.hex", nullptr, 0));
  EXPECT_EQ(dir.Read("out.hex"), ":020000040000FA\r\n:00000001FF\r\n");
}

TEST(WriteHexImageTest, RefusesUnusableRecordLengthAndUncreatableFile) {
  TempDir dir;
  const uint8_t data[] = {1};
  EXPECT_FALSE(WriteHexImage(0, "a.hex", data, 1));
  // The count field is one byte, so a record length of 0 or 256 is refused; an uncreatable path
  // returns false too.
  EXPECT_FALSE(WriteHexImage(256, "b.hex", data, 1));
  EXPECT_FALSE(WriteHexImage(32, "no/such/folder/c.hex", data, 1));
}

// Above 64 KiB the addresses would wrap onto the image's start; extended address records
// keep them apart, with a record that crosses the boundary split in two.
TEST(WriteHexImageTest, ImagesBeyond64KiBRoundTrip) {
  TempDir dir;
  std::vector<uint8_t> data(0x10000 + 100);
  // A fixed seed keeps the image the same on every run.
  std::mt19937 random(7);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  // With 60 bytes per record, record 1092 starts at 65520 and would end at 65580. It is split into
  // 16 bytes below 0x10000 and 44 bytes after a new address record.
  ASSERT_TRUE(WriteHexImage(60, "big.hex", data.data(), static_cast<uint32_t>(data.size())));
  std::string text = dir.Read("big.hex");
  // The second address record has base 0001, and its sum 02+04+01 = 07 gives F9. The line ends on
  // both sides of the search string make it match only a whole line.
  EXPECT_NE(text.find("\r\n:020000040001F9\r\n"), std::string::npos);
  std::vector<uint8_t> back(data.size());
  ASSERT_TRUE(LoadHexImage(back.data(), static_cast<uint32_t>(back.size()), "big.hex"));
  EXPECT_EQ(back, data);
}

// Open checks only each line's form and returns 0 or, in these cases, 2. LineCount gives the lines
// read, up to and including the one that failed.
TEST(HEXFileOpenTest, FormOfEveryLine) {
  const std::string end = ":00000001FF";
  const std::string data = Record(0, 0x10, {1, 2});
  struct Case {
    const char* name;
    std::string content;
    int result;
    int32_t lines;
  };
  const Case cases[] = {
      {"crlf", data + "\r\n" + end, 0, 2},
      {"lf only", data + "\n" + end + "\n", 0, 2},
      {"empty file", "", 0, 0},
      {"empty line after the last", data + "\r\n" + end + "\r\n\r\n", 2, 3},
      {"empty line in the middle", data + "\n\n" + end, 2, 2},
      {"no colon", "X" + data.substr(1) + "\n" + end, 2, 1},
      // Eight characters and a line feed pass the form check; NextRecord rejects them.
      {"eight characters and line end", ":0000000\n" + end, 0, 2},
      {"seven characters and line end", ":000000\n" + end, 2, 1},
      // Spaces after the record are allowed, up to the longest line.
      {"line of 766 characters", data + std::string(766 - data.size(), ' ') + "\n" + end, 0, 2},
      {"line of 767 characters", data + std::string(767 - data.size(), ' ') + "\n" + end, 2, 1},
      {"huge line", std::string(1, ':') + std::string(200000, 'A') + "\n" + end, 2, 1},
  };
  // A fresh TempDir per case keeps one case's file from being read by the next.
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("f.hex", c.content);
    HEXFile hex("f.hex");
    EXPECT_EQ(hex.Open(), c.result) << c.name;
    EXPECT_EQ(hex.LineCount(), c.lines) << c.name;
    if (c.result != 0) {
      // A failed Open leaves the reader closed, so NextRecord at once returns kEnd.
      EXPECT_EQ(hex.NextRecord(), HEXFile::kEnd) << c.name << ": file stays closed";
    }
  }
}

TEST(HEXFileOpenTest, MissingFileCannotBeOpened) {
  TempDir dir;
  HEXFile hex("missing.hex");
  EXPECT_EQ(hex.Open(), HEXFile::kCannotOpen);
  // A file that cannot be opened behaves like a closed reader.
  EXPECT_EQ(hex.NextRecord(), HEXFile::kEnd);
}

// Each case: lines before the record under test (all valid), the record line, and what
// NextRecord makes of it.
TEST(HEXFileRecordTest, ParsesRecordsAndRejectsBadOnes) {
  struct Case {
    const char* name;
    std::string line;
    int result;
    uint32_t address;
    uint32_t length;
  };
  // Lower-case digits are accepted. With AA and BB the sum 02+12+34+AA+BB has low byte AD, so the
  // checksum is 53. A count that runs past the line, such as FF on a short line, is reported as a
  // checksum fault, not as a bad line.
  const Case cases[] = {
      {"data", Record(0, 0x1234, {0xAA, 0xBB}), HEXFile::kData, 0x1234, 2},
      {"lower-case digits", ":02123400aabb53", HEXFile::kData, 0x1234, 2},
      {"wrong checksum", ":02123400AABB54", HEXFile::kChecksum, 0x1234, 2},
      {"checksum missing", ":02123400AABB", HEXFile::kChecksum, 0x1234, 0},
      {"count runs past the line", ":FF00000001", HEXFile::kChecksum, 0, 0},
      {"non-hex digit in header", ":0G123400AABBCD", HEXFile::kBadLine, 0, 0},
      {"non-hex digit in data", ":02123400AAXBCD", HEXFile::kBadLine, 0x1234, 0},
      {"short line", ":0000000", HEXFile::kBadLine, 0, 0},
      {"zero count", ":00ABCD0088", HEXFile::kData, 0xABCD, 0},
      {"zero count, wrong checksum", ":00ABCD0077", HEXFile::kChecksum, 0xABCD, 0},
      {"zero count without checksum", ":00ABCD00", HEXFile::kChecksum, 0xABCD, 0},
      {"end record", ":00000001FF", HEXFile::kEnd, 0, 0},
      // Start addresses carry nothing for the module: passed over, so the end comes next.
      {"start address (03)", Record(3, 0, {0, 0, 0x20, 0}), HEXFile::kEnd, 0, 0},
      {"32-bit start address (05)", Record(5, 0, {0, 0x12, 0x34, 0x56}), HEXFile::kEnd, 0, 0},
      {"start address of two bytes", Record(5, 0, {0x20, 0}), HEXFile::kBadLine, 0, 0},
      {"type 06", Record(6, 0, {0, 0, 0, 0}), HEXFile::kUnsupportedType, 0, 4},
      {"address record of one byte", Record(4, 0, {1}), HEXFile::kBadLine, 0, 1},
      {"255 data bytes", Record(0, 0xFF00, std::vector<uint8_t>(255, 0x5A)), HEXFile::kData, 0xFF00, 255},
  };
  // Open must return 0 in every case: the form check passes these lines, and only NextRecord
  // judges their content.
  for (const Case& c : cases) {
    TempDir dir;
    // The end record has no line end, which shows that a last line without one is accepted.
    dir.Write("f.hex", c.line + "\r\n:00000001FF");
    HEXFile hex("f.hex");
    ASSERT_EQ(hex.Open(), 0) << c.name;
    EXPECT_EQ(hex.NextRecord(), c.result) << c.name;
    // Address and Length are checked only for these two results; for the others the test expects
    // nothing of them.
    if (c.result == HEXFile::kData || c.result == HEXFile::kChecksum) {
      EXPECT_EQ(hex.Address(), c.address) << c.name;
      EXPECT_EQ(hex.Length(), c.length) << c.name;
    }
  }
}

TEST(HEXFileRecordTest, AddressBasesAddUp) {
  struct Case {
    std::string prefix;
    uint64_t address;
  };
  // A type 04 value is shifted left by 16 and a type 02 value by 4, so 0001 and 1000 each give
  // 0x10000, and together with the record's 0x10 they give 0x20010.
  const Case cases[] = {
      {":020000040001F9", 0x10010},
      {":020000021000EC", 0x10010},
      {":020000040001F9\n:020000021000EC", 0x20010},
      // Linear base 0xFFFF0000 + segment base 0xFFFF0 + 0x10 runs past 32 bits.
      {":02000004FFFFFC\n:02000002FFFFFE", 0xFFFF0000ull + 0xFFFF0 + 0x10},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Line feeds alone end lines here, which the reader accepts as it does CR LF.
    dir.Write("f.hex", c.prefix + "\n" + Record(0, 0x0010, {7}) + "\n:00000001FF");
    HEXFile hex("f.hex");
    ASSERT_EQ(hex.Open(), 0);
    ASSERT_EQ(hex.NextRecord(), HEXFile::kData) << c.prefix;
    EXPECT_EQ(hex.FullAddress(), c.address) << c.prefix;
    EXPECT_EQ(hex.Address(), static_cast<uint32_t>(c.address)) << c.prefix;
    EXPECT_EQ(hex.Data()[0], 7);
  }
}

TEST(HEXFileRecordTest, CountersAndRewind) {
  TempDir dir;
  dir.Write("f.hex", ":020000040001F9\r\n" + Record(0, 0x20, {1, 2, 3}) + "\r\n" + Record(0, 0x40, {4}) +
                         "\r\n:00000001FF");
  HEXFile hex("f.hex");
  ASSERT_EQ(hex.Open(), 0);
  // Four lines: address record, two data records and the end record.
  EXPECT_EQ(hex.LineCount(), 4);
  ASSERT_EQ(hex.NextRecord(), HEXFile::kData);
  // RecordsRead counts every record consumed, the address record included, so it is 2 after the
  // first data record and 4 after the end record.
  EXPECT_EQ(hex.RecordsRead(), 2);
  EXPECT_EQ(hex.Address(), 0x10020u);
  ASSERT_EQ(hex.NextRecord(), HEXFile::kData);
  EXPECT_EQ(hex.NextRecord(), HEXFile::kEnd);
  EXPECT_EQ(hex.RecordsRead(), 4);
  // Reading again after the end keeps returning kEnd.
  EXPECT_EQ(hex.NextRecord(), HEXFile::kEnd);  // past the end of the file

  // After Rewind the count starts again at 0 and the address record is read again, so the first
  // data record is again at 0x10020.
  hex.Rewind();
  EXPECT_EQ(hex.RecordsRead(), 0);
  ASSERT_EQ(hex.NextRecord(), HEXFile::kData);
  EXPECT_EQ(hex.Address(), 0x10020u);
  EXPECT_EQ(hex.Length(), 3u);
  EXPECT_EQ(hex.Data()[2], 3);
}

TEST(LoadHexImageTest, Outcomes) {
  const std::string end = "\r\n:00000001FF";
  struct Case {
    const char* name;
    std::string content;
    uint32_t length;
    bool result;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"record longer than the buffer", Record(0, 0, {1, 2, 3, 4, 5, 6}) + end, 4, true, {1, 2, 3, 4}},
      {"gaps stay 0xFF", Record(0, 1, {9}) + "\n" + Record(0, 3, {8}) + end, 5, true, {0xFF, 9, 0xFF, 8, 0xFF}},
      {"later records ignored once one is out", Record(0, 4, {1}) + "\n" + Record(0, 0, {5}) + end, 3, true,
       {0xFF, 0xFF, 0xFF}},
      {"wrong checksum first", ":03000000010203F8" + end, 3, false, {0xFF, 0xFF, 0xFF}},
      {"unsupported type", Record(6, 0, {0, 0, 0, 0}) + end, 2, false, {0xFF, 0xFF}},
      {"start address passed over", Record(0, 0, {1}) + "\n" + Record(3, 0, {0, 0, 0x20, 0}) + end, 2, true,
       {1, 0xFF}},
      {"not a HEX file", "hello world\n", 2, false, {0xFF, 0xFF}},
      {"no end record", Record(0, 0, {1}), 2, true, {1, 0xFF}},
      // Wrapping to 2^32 + 0 must not land at the buffer's start.
      {"address past 4 GiB", ":02000004FFFFFC\n:02000002FFFFFE\n" + Record(0, 0x0010, {1}) + end, 2, true,
       {0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("f.hex", c.content);
    std::vector<uint8_t> buffer(c.length, 0x11);
    EXPECT_EQ(LoadHexImage(buffer.data(), c.length, "f.hex"), c.result) << c.name;
    EXPECT_EQ(buffer, c.expected) << c.name;
  }
  TempDir dir;
  uint8_t one = 0;
  EXPECT_FALSE(LoadHexImage(&one, 1, "missing.hex"));
}

// ValidateHexFile returns 0 or a fault code, and writes through its pointers the line (0 when no
// line applies) and the reason (empty when the file is valid).
TEST(ValidateHexFileTest, WholeFileIsCheckedAndTheFaultExplained) {
  const std::string good = ":020000040000FA\r\n" + Record(0, 0x2000, {1, 2}) + "\r\n";
  struct Case {
    const char* name;
    std::string content;
    int result;
    int32_t line;
    const char* problem;
  };
  const Case cases[] = {
      {"valid", good + ":00000001FF", 0, 0, ""},
      {"valid without end record", good, 0, 0, ""},
      {"no data record", ":020000040000FA\r\n:00000001FF", kHexNoData, 0, "the file holds no data record"},
      {"data only after the end record", ":00000001FF\r\n" + Record(0, 0, {1}), kHexNoData, 0,
       "the file holds no data record"},
      {"bad checksum in line 3", good + ":02000000AABBCC\r\n:00000001FF", HEXFile::kChecksum, 3,
       "line 3: checksum is CC, expected 99"},
      {"bad checksum after the end record", good + ":00000001FF\r\n:02000000AABBCC", HEXFile::kChecksum, 4,
       "line 4: checksum is CC, expected 99"},
      {"record cut short", good + ":10000000AABB\r\n", HEXFile::kChecksum, 3,
       "line 3: byte count 10 needs 43 characters, the line has 13"},
      {"unsupported type", good + Record(6, 0, {0, 0, 0, 0}) + "\r\n:00000001FF", HEXFile::kUnsupportedType, 3,
       "line 3: record type 06 is not supported"},
      {"start address of the wrong size", good + Record(3, 0, {0x20, 0}) + "\r\n", HEXFile::kBadLine, 3,
       "line 3: record type 03 must hold 4 data bytes"},
      {"address record of the wrong size", good + Record(4, 0, {0}) + "\r\n", HEXFile::kBadLine, 3,
       "line 3: record type 04 must hold 2 data bytes"},
      {"bad digit", good + ":0200000QAABBCC\r\n:00000001FF", HEXFile::kBadLine, 3,
       "line 3: character 9 is not a hexadecimal digit"},
      {"trailing empty line", good + ":00000001FF\r\n\r\n", HEXFile::kNotHex, 4, "line 4: empty line"},
      {"text file", "Hello\n", HEXFile::kNotHex, 1, "line 1: not a record"},
      {"colon and little else", good + ":0000\n", HEXFile::kNotHex, 3, "line 3: record too short"},
      {"overlong line", good + ":" + std::string(800, '0') + "\n", HEXFile::kNotHex, 3,
       "line 3: line longer than 766 characters"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("f.hex", c.content);
    // Both outputs are preset to values no case expects, which shows they are written even when
    // the file is valid.
    int32_t line = -1;
    std::string problem = "unchanged";
    EXPECT_EQ(ValidateHexFile("f.hex", &line, &problem), c.result) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
  }
  TempDir dir;
  std::string problem;
  // The line pointer may be null, and the reason then carries the system's error text.
  EXPECT_EQ(ValidateHexFile("missing.hex", nullptr, &problem), HEXFile::kCannotOpen);
  EXPECT_EQ(problem, "cannot open missing.hex: No such file or directory");
}

// A line is one record: after its checksum comes the line end, perhaps after spaces or tabs,
// and nothing else. Two lines run together, or garbage after a checksum, refuse the whole
// file with its line and the reason, whichever way it is read.
TEST(HEXFileLineTest, NothingFollowsARecordsChecksum) {
  // first and second are each a complete 16-byte record of 43 characters, at 0x2010 and 0x2020.
  const std::string head = ":020000040000FA\r\n";
  const std::string first = ":102010006C6520696D6167652C206E6F742061208E";
  const std::string second = ":102020006669726D776172653B20626C6F636B20CD";
  const std::string end = "\r\n:00000001FF\r\n";
  struct Case {
    const char* name;
    std::string content;
    const char* problem;  // empty: the file is good
  };
  const Case cases[] = {
      {"one record a line", head + first + "\r\n" + second + end, ""},
      {"line feeds only", ":020000040000FA\n" + first + "\n" + second + "\n:00000001FF\n", ""},
      {"spaces and a tab before the line end", head + first + " \t \r\n" + second + end, ""},
      {"two records on one line", head + first + second + end,
       "line 2: 43 characters after the record's checksum: two records on one line?"},
      {"ZZ after the checksum", head + first + "ZZ\r\n" + second + end, "line 2: 2 characters after the record's checksum"},
      {"0 after the checksum", head + first + "0\r\n" + second + end, "line 2: 1 character after the record's checksum"},
      {"00 after the checksum", head + first + "00\r\n" + second + end, "line 2: 2 characters after the record's checksum"},
      {"garbage behind spaces", head + first + "  x \r\n" + second + end,
       "line 2: 3 characters after the record's checksum"},
      {"a carriage return too many", head + first + "\r\r\n" + second + end,
       "line 2: 1 character after the record's checksum"},
      {"end record followed by a digit", head + first + "\r\n:00000001FF0\r\n",
       "line 3: 1 character after the record's checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("f.hex", c.content);
    std::string problem;
    const int result = ValidateHexFile("f.hex", nullptr, &problem);
    // A file is accepted exactly when no problem is expected.
    EXPECT_EQ(result == 0, *c.problem == 0) << result;
    EXPECT_EQ(problem, c.problem);
    // The loader stops at the end of its buffer; the line past it refuses the file all the same.
    uint8_t buffer[2];
    // The buffer holds only addresses 0 and 1, so every data record lies outside it, yet the
    // loader still reads each line and refuses the file with the same reason.
    EXPECT_EQ(LoadHexImage(buffer, sizeof buffer, "f.hex", &problem), *c.problem == 0);
    EXPECT_EQ(problem, c.problem);
  }
}

// The loader, which the compare and the splash download use, gives the same reasons.
TEST(LoadHexImageTest, FailureSaysWhereAndWhy) {
  TempDir dir;
  // The type 07 record follows a valid data record, so the fault is found only on the second line.
  dir.Write("f.hex", Record(0, 0, {1, 2}) + "\r\n" + Record(7, 0, {0, 0, 0, 0}) + "\r\n");
  uint8_t buffer[4];
  std::string problem;
  EXPECT_FALSE(LoadHexImage(buffer, sizeof buffer, "f.hex", &problem));
  EXPECT_EQ(problem, "line 2: record type 07 is not supported");
}

// Damaged copies of a valid file: whatever the damage, the reader neither crashes nor
// reports data outside the record buffer, and the loader stays inside its buffer.
TEST(HexRobustnessTest, RandomDamageIsHandled) {
  TempDir dir;
  std::vector<uint8_t> image(300);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(WriteHexImage(32, "good.hex", image.data(), 300));
  const std::string good = dir.Read("good.hex");
  // The explicit length of 29 keeps the embedded NUL character in the alphabet.
  const std::string alphabet(":0123456789ABCDEFabcdefXZ\r\n\0 ", 29);
  std::mt19937 random(1234);
  // 2000 rounds of one to six edits each: a character is replaced, up to 40 characters are
  // deleted, a run of up to 900 characters (longer than any allowed line) is inserted, or the text
  // is cut short. The fixed seed repeats the same damage on every run.
  for (int round = 0; round < 2000; ++round) {
    std::string text = good;
    int edits = 1 + static_cast<int>(random() % 6);
    // The empty check guards the modulo by text.size() that follows.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      size_t pos = random() % text.size();
      switch (random() % 4) {
        case 0: text[pos] = alphabet[random() % alphabet.size()]; break;
        case 1: text.erase(pos, 1 + random() % 40); break;
        case 2: text.insert(pos, std::string(1 + random() % 900, alphabet[random() % alphabet.size()])); break;
        case 3: text.resize(pos); break;
      }
    }
    dir.Write("bad.hex", text);
    HEXFile hex("bad.hex");
    if (hex.Open() == 0) {
      // At most 100 records are read; no data record may report more than 255 bytes, the most a
      // one-byte count holds.
      for (int r = 0; r < 100 && hex.NextRecord() == HEXFile::kData; ++r) ASSERT_LE(hex.Length(), 255u);
    }
    uint8_t buffer[300];
    // The results are ignored; these calls must only return without reading or writing outside
    // their buffers.
    LoadHexImage(buffer, sizeof buffer, "bad.hex");
    ValidateHexFile("bad.hex");
  }
}

}  // namespace
