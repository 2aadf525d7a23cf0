/*
 * Tests the splash image encoder and decoder: encoding an item list under a byte budget, reading
 * initialisation records from lcd.ini, writing the SplashContent.h export, and decoding images
 * back into a list. The fixture's Encode wraps a plain item vector for SplashEncoder. Its Decode
 * runs DecodeSplash into a pre-filled list. Placed cuts an encoded image down to its written bytes
 * after the header is filled in. Tests write lcd.ini into the temporary directory before encoding
 * and read the export back from it. Seeded random tests check that placed items always form a
 * prefix of the list and that decoding random bytes yields only items within bounded ranges.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "splash/SplashDecoder.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "tests/common/TempDir.h"
#include "tests/splash/SplashTestItems.h"

using namespace splash_test;

namespace {

// Expected placed bytes for an empty list when no lcd.ini exists: 36 bytes, ending in the start
// marker and the end marker.
const char* const kEmptyImage =
    "21 00 03 71 00 14 18 94 00 07 13 88 30 00 C8 30 00 64 30 00 64 38 00 64 08 07 D0 01 00 64 06 "
    "03 72 00 00 FF";

// The first P bytes of an encoded image, header written.
std::vector<uint8_t> Placed(SplashImage image) {
  // The header is written into the copy before the prefix is taken, so the returned bytes include
  // it; the slice assumes placed never exceeds the buffer size.
  SplashEncoder::WriteHeader(image);
  return {image.buffer.begin(), image.buffer.begin() + image.placed};
}

class SplashImageTest : public testing::Test {
 protected:
  SplashImage Encode(const std::vector<SplashItem>& items, int32_t budget, bool exportFlag = false) {
    SplashItemVector list(items);
    return encoder.EncodeSplash(list, budget, exportFlag);
  }
  // Decodes into a fresh list; the items it holds afterwards.
  std::vector<SplashItem> Decode(const std::vector<uint8_t>& image, int32_t budget, bool* ok) {
    // The list is not empty beforehand, so a decoder that leaves it untouched would be caught; the
    // "nothing" decode case expects an empty list even though the decode fails.
    SplashItemVector list({Simple(Timer, 1)});  // replaced by the decoder
    *ok = DecodeSplash(image.data(), image.size(), budget, list);
    return list.Items();
  }

  TempDir dir;
  SplashEncoder encoder;
};

// Values up to 64 come back unchanged and larger ones lose 64, e.g. 200 gives 136 and 65 gives 1.
TEST(SplashBudgetTest, SixtyFourBytesAreKeptBackAboveSixtyFour) {
  const struct {
    int32_t m, b;
  } cases[] = {{0, 0}, {1, 1}, {64, 64}, {65, 1}, {200, 136}, {65535, 65471}};
  for (const auto& c : cases) EXPECT_EQ(SplashBudget(c.m), c.b) << c.m;
}

TEST_F(SplashImageTest, EmptyListWithoutIniIsThirtySixBytes) {
  const SplashImage image = Encode({}, 100);
  EXPECT_EQ(image.placed, 36);
  EXPECT_EQ(image.needed, 36);
  EXPECT_TRUE(image.fits);
  // The buffer is always the budget plus 64 bytes: 100 gives 164, and budget 0 gives 64 in the
  // not-connected test.
  EXPECT_EQ(image.buffer.size(), 164u);
  EXPECT_EQ(Hex(Placed(image)), Hex(Bytes(kEmptyImage)));
}

// An image fits only when it is strictly smaller than the budget: with 36 bytes needed, budget 36
// leaves out the final end-marker byte.
TEST_F(SplashImageTest, ImageMustBeSmallerThanTheBudget) {
  const SplashImage at36 = Encode({}, 36);
  EXPECT_FALSE(at36.fits);
  EXPECT_EQ(at36.placed, 35) << "no room for the end marker";
  EXPECT_EQ(at36.needed, 36);
  const SplashImage at37 = Encode({}, 37);
  EXPECT_TRUE(at37.fits);
  EXPECT_EQ(at37.placed, 36);
}

TEST_F(SplashImageTest, PlacedItemsAreAlwaysAPrefixOfTheList) {
  // 36 + 3 + 3 = 42 bytes with two backlights; the text needs 14 more, the stop would fit alone.
  const std::vector<SplashItem> items{Simple(Brightness, 1), Simple(Brightness, 2), TextItem(0, 0, "x"),
                                      Simple(CycleStop)};
  // Budget 50: 35 + 3 + 3 = 41 bytes are placed. Adding the 14-byte text and the end marker would
  // make 56, so placing stops there. The 2-byte stop is not tried, even though 41 + 2 + 1 = 44
  // would fit.
  const SplashImage image = Encode(items, 50);
  EXPECT_FALSE(image.fits);
  EXPECT_EQ(image.placed, 41);
  EXPECT_EQ(image.needed, 36 + 3 + 3 + 14 + 2);
  bool ok = false;
  std::vector<uint8_t> bytes = Placed(image);
  // The cut image ends on a record boundary without an end marker, and that still decodes with ok
  // set.
  EXPECT_EQ(Decode(bytes, 1000, &ok), (std::vector<SplashItem>{items[0], items[1]}));
  EXPECT_TRUE(ok);
}

TEST_F(SplashImageTest, KindsOutsideTheSplashAreNeitherPlacedNorCounted) {
  // NoKind and TextAutoscroll add no bytes; only the 3-byte LED record adds to the 36, giving 39.
  const SplashImage image = Encode({Simple(NoKind), Simple(TextAutoscroll), Simple(Led, 3)}, 100);
  EXPECT_EQ(image.placed, 39);
  EXPECT_EQ(image.needed, 39);
}

TEST_F(SplashImageTest, NotConnectedNothingFitsAndNothingIsWrittenPastTheBuffer) {
  // Budget 0 still writes the 35 fixed bytes into the 64-byte buffer; the LED record is neither
  // placed nor allowed past the buffer.
  const SplashImage image = Encode({Simple(Led, 1)}, 0);
  EXPECT_FALSE(image.fits);
  EXPECT_EQ(image.buffer.size(), 64u);
  EXPECT_EQ(image.placed, 35);
}

struct IniCase {
  const char* what;
  std::string ini;
  const char* records;  // the image between header and start marker
};

// When lcd.ini exists, its records replace the built-in initialisation records, so a file of
// comments alone leaves none. Each data line becomes a length byte followed by its bytes. "9 Gz 1
// 5" gives 03 09 00 05: the group without digits becomes 00 and the short last group becomes 05.
TEST_F(SplashImageTest, InitialisationRecordsFromLcdIni) {
  const IniCase cases[] = {
      {"comments only", "# display\n#\n", ""},
      {"one data line", "94 00 01 00 64 0C\n", "06 94 00 01 00 64 0C"},
      {"comma separators, CR LF, directive and empty lines", "$X1\r\n\r\n91,14\r\n", "02 91 14"},
      {"no final line feed", "92 80\n81 FF", "02 92 80 02 81 FF"},
      {"groups without digits, blanks and a short last group", "9 Gz 1 5", "03 09 00 05"},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.what);
    // lcd.ini is rewritten per case, and each Encode reads whatever it currently holds.
    dir.Write("lcd.ini", c.ini);
    const std::vector<uint8_t> image = Placed(Encode({Simple(Timer, 5)}, 1000));
    const std::vector<uint8_t> records = Bytes(c.records);
    // Image layout: 2 header bytes, the records, the 4-byte start marker, the 4-byte timer record
    // and the 1-byte end marker.
    ASSERT_EQ(image.size(), 2 + records.size() + 4 + 4 + 1);
    EXPECT_EQ(Hex({image.begin() + 2, image.end() - 9}), c.records);
    EXPECT_EQ(Hex({image.end() - 9, image.end()}), "03 72 00 00 03 71 00 05 FF");
    bool ok = false;
    EXPECT_EQ(Decode(image, 1000, &ok), std::vector<SplashItem>{Simple(Timer, 5)});
    EXPECT_TRUE(ok);
  }
}

// The ini line becomes a record identical to the start marker. The decoder starts there, so the
// real start marker is read back as a CycleStart item with count 0.
TEST_F(SplashImageTest, IniLineThatLooksLikeTheStartMarker) {
  dir.Write("lcd.ini", "72 00 00\n");
  bool ok = false;
  EXPECT_EQ(Decode(Placed(Encode({Simple(Led, 2)}, 1000)), 1000, &ok),
            (std::vector<SplashItem>{Simple(CycleStart, 0), Simple(Led, 2)}));
  EXPECT_TRUE(ok);
}

// A record announces at most 64 bytes; a decoder, and the module, ends the image at a longer
// one. Such a line is left out and the image does not fit, so that no upload takes it.
TEST_F(SplashImageTest, IniLinesLongerThanARecordDoNotFit) {
  // line(n) has 3n − 1 characters, the length of n two-character groups with one separator between
  // each pair.
  const auto line = [](int bytes) { return std::string(static_cast<size_t>(bytes) * 3 - 1, '1') + "\n"; };
  const struct {
    const char* what;
    std::string ini;
    int32_t longLine, longBytes;
  } cases[] = {
      {"64 bytes fit a record", line(64), 0, 0},
      {"65 bytes do not", line(65), 1, 65},
      {"lines are counted with comments and empty lines", "# init\n\n" + line(3) + line(70) + line(80), 4, 70},
      {"766 characters give 256 bytes", std::string(766, 'A') + "\n", 1, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("lcd.ini", c.ini);
    const SplashImage image = Encode({Simple(Led, 2)}, 1000);
    EXPECT_EQ(image.fits, c.longLine == 0);
    EXPECT_EQ(image.longInitLine, c.longLine);
    EXPECT_EQ(image.longInitBytes, c.longBytes);
    bool ok = false;
    // Every case decodes to the LED alone, because the decoder skips whatever initialisation
    // records precede the start marker.
    EXPECT_EQ(Decode(Placed(image), 1000, &ok), std::vector<SplashItem>{Simple(Led, 2)})
        << "the long lines are left out, the rest reads back";
    EXPECT_TRUE(ok);
  }
}

TEST_F(SplashImageTest, OversizedInitialisationDoesNotFitAndStaysInTheBuffer) {
  std::string ini;
  // Four lines of 60 bytes make four 61-byte records, 244 bytes, which alone exceed the 64-byte
  // buffer at budget 0.
  for (int line = 0; line < 4; ++line) ini += std::string(60 * 3 - 1, '5') + "\n";
  dir.Write("lcd.ini", ini);
  for (int32_t budget : {0, 36, 100, 200}) {
    SCOPED_TRACE(budget);
    const SplashImage image = Encode({Simple(Led, 2)}, budget, true);
    EXPECT_FALSE(image.fits);
    EXPECT_EQ(image.buffer.size(), static_cast<size_t>(budget + 64));
    // Writing stops at the buffer end however far the initialisation runs past it, including with
    // the export enabled.
    EXPECT_LE(image.placed, budget + 64);
    // 2 header + 244 records + 4 start marker + 3 LED record + 1 end marker = 254 bytes, more than
    // any of the budgets.
    EXPECT_EQ(image.needed, 2 + 4 * 61 + 4 + 3 + 1);
  }
}

// Splits text on CR LF; text after the last CR LF, such as a line ended by a bare LF, fails the
// check below.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

TEST_F(SplashImageTest, HeaderFileOfTheEmptyList) {
  Encode({}, 100, true);
  const std::string file = dir.Read("SplashContent.h");
  // The first LF must come right after a CR.
  EXPECT_EQ(file.find('\n'), file.find("\r\n") + 1);
  const std::vector<std::string> lines = Lines(file);
  // SplashSize is the image without its 2 header bytes and end marker: 36 − 3 = 33. Its line is
  // padded with spaces to 84 characters. Each record is preceded by its offset in hex and decimal:
  // 2, then 2 + 4 = 6, then 6 + 25 = 31, shown as 1f. Record names end in a decimal counter of
  // eight digits.
  const std::vector<std::string> expected{
      "rom const unsigned int  SplashSize   = 33;" + std::string(84 - 42, ' '),
      "",
      "//2 (2)",
      "rom const unsigned char Init4Code____00000001[04] = {0x03,0x71,0x00,0x14};",
      "//6 (6)",
      "rom const unsigned char Init4Code____00000002[25] = {0x18,0x94,0x00,0x07,0x13,0x88,0x30,0x00,0xC8,0x30,0x00,"
      "0x64,0x30,0x00,0x64,0x38,0x00,0x64,0x08,0x07,0xD0,0x01,0x00,0x64,0x06};",
      "",
      "//1f (31)",
      "rom const unsigned char SplashStart__00000003[04] = {0x03,0x72,0x00,0x00};",
  };
  EXPECT_EQ(lines, expected);
  // Three records were written, and their byte total matches SplashSize.
  EXPECT_EQ(encoder.Export().RecordCounter(), 3);
  EXPECT_EQ(encoder.Export().ByteTotal(), 33);
}

TEST_F(SplashImageTest, HeaderFileBlocksAroundCyclesAndLeftOutItems) {
  dir.Write("lcd.ini", "94 00 01 00 64 0C\n");
  // 2 + 7 + 4 = 13 bytes before the items; a budget of 40 leaves room for 26 bytes.
  std::vector<SplashItem> items(7, Simple(Led, 1));
  items.push_back(Simple(CycleStart, 2));
  items.push_back(Simple(CycleStop));
  items.push_back(Simple(Timer, 1));
  items.push_back(Simple(Timer, 2));
  const SplashImage image = Encode(items, 40, true);
  EXPECT_FALSE(image.fits);
  // The seven 3-byte LED records and the 4-byte cycle start fit. The 2-byte stop would reach 40
  // and leave no room for the end marker.
  EXPECT_EQ(image.placed, 13 + 21 + 4);
  const std::vector<std::string> lines = Lines(dir.Read("SplashContent.h"));
  // The cut image has no end marker: all 36 bytes after the header are records.
  EXPECT_EQ(lines[0], "rom const unsigned int  SplashSize   = 36;" + std::string(42, ' '));
  EXPECT_EQ(lines[2], "//2 (2)");
  EXPECT_EQ(lines[3], "rom const unsigned char Init4File____00000001[07] = {0x06,0x94,0x00,0x01,0x00,0x64,0x0C};");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[6], "rom const unsigned char SplashStart__00000002[04] = {0x03,0x72,0x00,0x00};");
  EXPECT_EQ(lines[8], "rom const unsigned char LedStatus____00000003[03] = {0x02,0x81,0x01};");
  const size_t cycle = 7 + 7 * 2;
  EXPECT_EQ(lines[cycle], "");
  EXPECT_EQ(lines[cycle + 1], "//22 (34)");
  EXPECT_EQ(lines[cycle + 2], "rom const unsigned char CycleStart___00000010[04] = {0x03,0x72,0x00,0x02};");
  EXPECT_EQ(lines.size(), cycle + 3) << "the stop and the timers did not fit";

  // Keeping the LEDs, the start and the stop fits within budget 100. The file then ends with the
  // stop record, numbered 11, and a blank line that closes the cycle block.
  items.resize(9);
  EXPECT_TRUE(Encode(items, 100, true).fits);
  const std::vector<std::string> all = Lines(dir.Read("SplashContent.h"));
  EXPECT_EQ(all[all.size() - 2], "rom const unsigned char CycleStop____00000011[02] = {0x01,0x73};");
  EXPECT_EQ(all.back(), "");
}

TEST_F(SplashImageTest, HeaderFileThatCannotBeCreatedDoesNotStopTheEncode) {
  // The export path points into a folder that does not exist; the lcd.ini name is not written in
  // this test, so the built-in initialisation is used.
  encoder.SetFileNames("lcd.ini", "no-such-folder/SplashContent.h");
  const SplashImage image = Encode({Simple(Led, 1)}, 100, true);
  EXPECT_TRUE(image.fits);
  EXPECT_EQ(image.placed, 39);
  // The encode still counts its records: two initialisation records, the start marker and the LED
  // make 4.
  EXPECT_EQ(encoder.Export().RecordCounter(), 4);
}

struct DecodeCase {
  const char* what;
  std::string image;  // hex, header included
  int32_t budget;
  bool ok;
  std::vector<SplashItem> items;
};

// Rules shown by the cases below. The 2 header bytes and every record before the start marker are
// skipped. A data record before any address record yields nothing. A length byte of 0 or above 64
// ends the image with ok set. An unknown opcode is skipped but clears ok. A record cut off by the
// image end clears ok. The budget stops decoding at a record start: with budget 9 the second LED,
// starting at byte 9, is not read.
TEST_F(SplashImageTest, DecodingImages) {
  const std::string start = "00 00 03 72 00 00 ";
  const std::string address = "06 94 00 01 00 64 C2 ";
  const DecodeCase cases[] = {
      {"empty script", start + "FF", 100, true, {}},
      {"initialisation is skipped", "00 00 02 71 00 03 99 01 02 03 72 00 00 02 81 05 FF", 100, true,
       {Simple(Led, 5)}},
      {"data before any address", start + "06 95 01 00 40 01 41 FF", 100, true, {}},
      {"two data records share one address", start + address + "06 95 01 00 40 01 41 06 95 01 00 40 01 42 FF", 100,
       true, {TextItem(1, 2, "A"), TextItem(1, 2, "B")}},
      {"length 65 ends the image", start + "02 81 05 41 81 06 02 81 07", 100, true, {Simple(Led, 5)}},
      {"length 0 ends the image", start + "02 81 05 00 02 81 07", 100, true, {Simple(Led, 5)}},
      {"no start marker", "00 00 02 81 05 FF", 100, false, {}},
      {"any repeat count starts", "00 00 03 72 00 09 02 81 05 FF", 100, true, {Simple(Led, 5)}},
      {"start marker of another length", "00 00 04 72 00 00 00 02 81 05 FF", 100, false, {}},
      {"unknown opcode is skipped", start + "02 81 05 03 99 00 00 02 81 06 FF", 100, false,
       {Simple(Led, 5), Simple(Led, 6)}},
      {"record running past the end", start + "02 81 05 03 71 00", 100, false, {Simple(Led, 5)}},
      {"length byte as the last byte", start + "02 81 05 03", 100, false, {Simple(Led, 5)}},
      {"image ends on a record boundary", start + "02 81 05", 100, true, {Simple(Led, 5)}},
      {"budget ends the decoding", start + "02 81 05 02 81 06 FF", 9, true, {Simple(Led, 5)}},
      {"budget 0 decodes nothing", start + "02 81 05 FF", 0, false, {}},
      {"header alone", "21 00", 100, false, {}},
      {"nothing", "", 100, false, {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // ok starts opposite to the expected value, so a Decode that never sets it fails the check.
    bool ok = !c.ok;
    EXPECT_EQ(Decode(Bytes(c.image), c.budget, &ok), c.items);
    EXPECT_EQ(ok, c.ok);
  }
}

// An image larger than the budget is decoded up to the budget; the items of the records
// from the budget on are counted, so that the user can be told what the list lacks.
TEST_F(SplashImageTest, DecodingCountsTheItemsPastTheBudget) {
  const std::string start = "00 00 03 72 00 00 ";
  const std::string text = "06 94 00 01 00 64 C2 06 95 01 00 40 01 41 ";  // one item of two records
  const struct {
    const char* what;
    std::string image;
    int32_t budget;
    bool ok;
    size_t listed;
    int32_t cut;
  } cases[] = {
      {"all within", start + "02 81 05 02 81 06 FF", 100, true, 2, 0},
      {"two of three cut", start + "02 81 05 02 81 06 02 81 07 FF", 9, true, 1, 2},
      {"a text cut between its records counts once", start + text + "FF", 13, true, 0, 1},
      {"the end marker ends the count", start + "02 81 05 FF 02 81 06", 6, true, 0, 1},
      {"unknown records past the budget are not items and no error", start + "02 81 05 02 EE 00 FF", 9, true, 1, 0},
      {"a record past the budget running past the end", start + "02 81 05 03 71 00", 9, true, 1, 0},
      {"budget 0: everything cut", start + "02 81 05 FF", 0, false, 0, 1},
      {"start marker past the budget", start + "02 81 05 FF", 2, false, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> image = Bytes(c.image);
    SplashItemVector list;
    // Called directly, rather than through DecodeSplash, for the Result with its itemsCut count;
    // the list starts empty.
    const SplashDecoder::Result result = SplashDecoder::Decode(image.data(), image.size(), c.budget, list);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(static_cast<size_t>(list.Count()), c.listed);
    EXPECT_EQ(result.itemsCut, c.cut);
  }
}

TEST_F(SplashImageTest, RandomListsSurviveEncodeAndDecode) {
  // A fixed seed keeps each run reproducible; the trace below prints the budget and image of a
  // failing run.
  std::mt19937 rng(20240611);
  for (int run = 0; run < 400; ++run) {
    // The file stays for runs 200 to 399, so half the runs use file initialisation records and
    // half the built-in ones.
    if (run == 200) dir.Write("lcd.ini", "# init\n94 00 01 00 64 0C\n71 00 05\n");
    std::vector<SplashItem> items(rng() % 40);
    for (SplashItem& item : items) item = RandomItem(rng);
    const int32_t budget = static_cast<int32_t>(rng() % 700);
    const SplashImage image = Encode(items, budget);
    const std::vector<uint8_t> bytes = Placed(image);
    bool ok = false;
    const std::vector<SplashItem> decoded = Decode(bytes, budget, &ok);
    SCOPED_TRACE(testing::Message() << "run " << run << " budget " << budget << " image " << Hex(bytes));
    // The decoder stops at the budget too, so it sees every placed item.
    ASSERT_LE(decoded.size(), items.size());
    EXPECT_EQ(decoded, std::vector<SplashItem>(items.begin(), items.begin() + decoded.size()));
    // placedItems must equal the number of decoded items, tying the encoder's count to what the
    // decoder recovers.
    EXPECT_EQ(static_cast<int32_t>(decoded.size()), image.placedItems);
    if (image.fits) {
      EXPECT_TRUE(ok);
      ASSERT_EQ(decoded.size(), items.size());
      // A fitting image must re-encode byte for byte from its decoded list.
      EXPECT_EQ(Hex(Placed(Encode(decoded, budget))), Hex(bytes)) << "decode then encode";
    }
  }
}

TEST_F(SplashImageTest, CutImagesKeepTheItemsBeforeTheCut) {
  std::mt19937 rng(99);
  for (int run = 0; run < 200; ++run) {
    std::vector<SplashItem> items(1 + rng() % 20);
    for (SplashItem& item : items) item = RandomItem(rng);
    const std::vector<uint8_t> whole = Placed(Encode(items, 2000));
    // Record boundaries after the start marker, and the item count complete at each.
    const size_t cut = 35 + rng() % (whole.size() - 35);
    const std::vector<uint8_t> image(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    bool ok = true;
    const std::vector<SplashItem> decoded = Decode(image, 2000, &ok);
    SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << Hex(whole));
    ASSERT_LE(decoded.size(), items.size());
    EXPECT_EQ(decoded, std::vector<SplashItem>(items.begin(), items.begin() + decoded.size()));
    // Walks records from the start marker at 31, stepping by each length byte plus one. ok is
    // expected exactly when the cut lands on a record boundary.
    size_t boundary = 31;
    while (boundary < cut) boundary += whole[boundary] + 1u;
    EXPECT_EQ(ok, boundary == cut);
  }
}

TEST_F(SplashImageTest, RandomBytesNeverReadPastTheImage) {
  std::mt19937 rng(5);
  for (int run = 0; run < 20000; ++run) {
    // Exactly sized heap blocks, so that a read past the end is caught by a checking build.
    std::vector<uint8_t> image(rng() % 80);
    // One byte in four is drawn from 0 to 7, the rest from the full range.
    for (uint8_t& b : image) b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 8 : rng());
    if (image.size() > 6 && rng() % 2) {
      const uint8_t marker[] = {0x03, 0x72, 0x00, 0x00};
      // In half the images longer than 6 bytes, the start marker is copied right after the 2
      // header bytes.
      std::copy(marker, marker + 4, image.begin() + 2);
    }
    SplashItemVector list;
    DecodeSplash(image.data(), image.size(), static_cast<int32_t>(rng() % 100), list);
    for (int i = 0; i < list.Count(); ++i) {
      const SplashItem& item = list.ItemAt(i);
      ASSERT_TRUE(item.kind >= Brightness && item.kind <= CycleStop);
      ASSERT_LE(item.length, 20);
      ASSERT_LE(item.count, 10);
    }
  }
}

}  // namespace
