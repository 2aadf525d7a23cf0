/*
 * Checks the record layer of the splash image: SplashRecords::Encode turns one item into its byte
 * records, EncodedSize predicts their total length, and Decode reads records back into items. Text
 * and font items take two records, an address command followed by a data record. Decoding
 * therefore keeps the item from the address record in a held slot and passes it to the next Decode
 * call, and DecodeRecords repeats that pairing. Cases compare exact hex bytes, record names, sizes
 * and the decoded item, then probe oversized fields, kinds outside the image, display addresses,
 * malformed single records and item equality.
 */
#include <gtest/gtest.h>

#include "splash/SplashRecords.h"
#include "tests/splash/SplashTestItems.h"

using namespace splash_test;

namespace {

// Joins the records of one item in order into the bytes the item takes in an image, so each
// expected result can be written as one hex run.
std::vector<uint8_t> Concatenated(const std::vector<SplashRecord>& records) {
  std::vector<uint8_t> bytes;
  for (const SplashRecord& record : records) bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
  return bytes;
}

// Decodes the records of one item the way the image decoder pairs them.
SplashItem DecodeRecords(const std::vector<SplashRecord>& records) {
  // held must outlive each pass of the loop: an address record fills it and the data record after
  // it reads it.
  SplashItem held;
  SplashItem item;
  for (const SplashRecord& record : records) {
    // Decode returns what the record meant and writes any finished item into item.
    switch (SplashRecords::Decode(record.bytes.data(), record.bytes.size(), &held, item)) {
      case SplashRecords::kAddressCommand:
        // Keeping the address command lets the following data record combine its row, column or
        // glyph number with its own payload.
        held = item;
        break;
      case SplashRecords::kItem:
        return item;
      // Any other meaning, or running out of records without an item, fails the case and returns
      // an empty item, so the comparison that follows fails too.
      default:
        ADD_FAILURE() << "record " << Hex(record.bytes) << " is not part of an item";
        return {};
    }
  }
  ADD_FAILURE() << "no item";
  return {};
}

// what labels the case in failure output; bytes is the whole expected output in the form Bytes
// parses; names lists each record's name in order, one per record.
struct EncodeCase {
  const char* what;
  SplashItem item;
  const char* bytes;
  std::vector<const char*> names;
};

// In every expected string the first byte of a record counts the bytes after it, e.g. "03 71 01
// 2C" has three bytes after the 03, and timer 300 is 0x012C with the high byte first (cycle start
// 258 likewise gives 01 02).
TEST(SplashRecordsTest, EachKindEncodesToItsRecordsAndBack) {
  const EncodeCase cases[] = {
      {"backlight", Simple(Brightness, 20), "02 91 14", {"Brightness"}},
      {"contrast 100 %", Simple(Contrast, 0), "02 92 00", {"Contrast"}},
      {"timer", Simple(Timer, 300), "03 71 01 2C", {"Timer"}},
      {"timer forever", Simple(Timer, 65535), "03 71 FF FF", {"Timer"}},
      {"leds", Simple(Led, 0x81), "02 81 81", {"LedStatus"}},
      {"cycle start", Simple(CycleStart, 258), "03 72 01 02", {"CycleStart"}},
      {"cycle stop", Simple(CycleStop), "01 73", {"CycleStop"}},
      {"empty command", CommandItem({}), "03 94 00 00", {"Command"}},
      {"command", CommandItem({{10000, 0x01}, {100, 0x0C}}), "09 94 00 02 27 10 01 00 64 0C", {"Command"}},
      {"empty text", TextItem(0, 0, ""), "06 94 00 01 00 64 80 05 95 01 00 40 00", {"TextCommand", "TextData"}},
      {"text row 3", TextItem(3, 0, "Hi"), "06 94 00 01 00 64 D4 07 95 01 00 40 02 48 69", {"TextCommand", "TextData"}},
      {"text row 2 end", TextItem(2, 19, "\x01"), "06 94 00 01 00 64 A7 06 95 01 00 40 01 01",
       {"TextCommand", "TextData"}},
      {"glyph 7", FontItem(7, {0x1F, 0, 0x11, 0, 0, 0, 0, 0x04}),
       "06 94 00 01 00 64 78 0D 95 01 00 40 08 1F 00 11 00 00 00 00 04", {"FontCommand", "FontData"}},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SplashRecord> records = SplashRecords::Encode(c.item);
    EXPECT_EQ(Hex(Concatenated(records)), Hex(Bytes(c.bytes)));
    EXPECT_EQ(SplashRecords::EncodedSize(c.item), static_cast<int32_t>(Bytes(c.bytes).size()));
    // ASSERT rather than EXPECT, because the name loop indexes both vectors by the record count.
    ASSERT_EQ(records.size(), c.names.size());
    for (size_t i = 0; i < records.size(); ++i) EXPECT_STREQ(records[i].name, c.names[i]);
    EXPECT_EQ(DecodeRecords(records), c.item);
  }
}

// The largest command, 10 instructions of 3 bytes each after a 4-byte head, makes 34 bytes; a
// 20-character text makes a 7-byte address record plus 6 + 20 bytes of data, 33.
TEST(SplashRecordsTest, SizesOfTheLargestItems) {
  SplashItem command = CommandItem({});
  command.count = 10;
  EXPECT_EQ(SplashRecords::EncodedSize(command), 34);
  EXPECT_EQ(Concatenated(SplashRecords::Encode(command)).size(), 34u);
  const SplashItem text = TextItem(0, 0, "12345678901234567890");
  EXPECT_EQ(SplashRecords::EncodedSize(text), 33);
  EXPECT_EQ(Concatenated(SplashRecords::Encode(text)).size(), 33u);
}

// count 99 and length 1000 exceed what the item's arrays hold, and -5 is below zero; the loop
// checks only that Encode and EncodedSize agree on the size for each of them.
TEST(SplashRecordsTest, FieldsOutsideTheirArraysAreKeptWithinThem) {
  SplashItem command = CommandItem({});
  command.count = 99;
  SplashItem text = TextItem(0, 0, "");
  text.length = 1000;
  SplashItem negative = TextItem(0, 0, "");
  negative.length = -5;
  for (const SplashItem& item : {command, text, negative}) {
    const std::vector<uint8_t> bytes = Concatenated(SplashRecords::Encode(item));
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), SplashRecords::EncodedSize(item)) << DescribeItem(item);
  }
}

// Kinds with no image form, and a value outside the enumeration, give size 0 and no records at
// all.
TEST(SplashRecordsTest, KindsOutsideTheSplashHaveNoRecords) {
  for (SplashItemKind kind : {NoKind, BrightnessAutofade, LedAutoscroll, static_cast<SplashItemKind>(99)}) {
    EXPECT_EQ(SplashRecords::EncodedSize(Simple(kind)), 0);
    EXPECT_TRUE(SplashRecords::Encode(Simple(kind)).empty());
  }
}

// Byte 6 of the address record is its instruction, as in "06 94 00 01 00 64 80" where index 6
// holds 0x80. The column adds to the row's base, so row 2 column 19 gives 0x94 + 19 = 0xA7; row 7
// column 3, off the four rows, still has to decode back to 7 and 3.
TEST(SplashRecordsTest, TextAddressesOfTheFourRows) {
  struct {
    int row, column, instruction;
  } const cases[] = {{0, 0, 0x80}, {1, 0, 0xC0}, {2, 0, 0x94}, {3, 0, 0xD4}, {2, 19, 0xA7}, {1, 5, 0xC5}, {7, 3, 0xFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    const std::vector<SplashRecord> records = SplashRecords::Encode(TextItem(c.row, c.column, "x"));
    EXPECT_EQ(records[0].bytes[6], c.instruction);
    const SplashItem decoded = DecodeRecords(records);
    EXPECT_EQ(decoded.row, c.row);
    EXPECT_EQ(decoded.column, c.column);
  }
}

// held is parsed with Bytes and decoded first; item is compared only when meaning is kItem.
struct DecodeCase {
  const char* what;
  const char* held;  // address command held, "" for none
  std::vector<uint8_t> record;
  SplashRecords::Meaning meaning;
  SplashItem item;  // when meaning is kItem
};

// Builds a command record of count steps, each a two-byte wait of k and the instruction k, led by
// 3 * count + 3, the number of bytes after it; LongCommand(12) is 40 bytes led by 39, more steps
// than an item holds.
std::vector<uint8_t> LongCommand(int count) {
  std::vector<uint8_t> record{static_cast<uint8_t>(3 * count + 3), 0x94, 0x00, static_cast<uint8_t>(count)};
  for (int k = 0; k < count; ++k) record.insert(record.end(), {0x00, static_cast<uint8_t>(k), static_cast<uint8_t>(k)});
  return record;
}

// Builds a data record of count letters starting at 'a'; the leading byte count + 5 covers the
// five header bytes and the letters.
std::vector<uint8_t> LongText(int count) {
  std::vector<uint8_t> record{static_cast<uint8_t>(count + 5), 0x95, 0x01, 0x00, 0x40, static_cast<uint8_t>(count)};
  for (int k = 0; k < count; ++k) record.push_back(static_cast<uint8_t>('a' + k));
  return record;
}

// The item a LongCommand record yields once only its first ten steps are kept: wait k and
// instruction k for k from 0 to 9.
SplashItem FirstTen() {
  SplashItem item = CommandItem({});
  item.count = 10;
  for (int k = 0; k < 10; ++k) item.waits[k] = item.instructions[k] = k;
  return item;
}

// Sets the four fields that a decode reads from the address record (instruction wait and flags)
// and from the data record (data wait and flags).
SplashItem WithWaits(SplashItem item, int instrWait, int instrFlags, int dataWait, int dataFlags) {
  item.instrWait = instrWait;
  item.instrFlags = instrFlags;
  item.dataWait = dataWait;
  item.dataFlags = dataFlags;
  return item;
}

// Cases cover cutting to ten instructions and to twenty characters, a single address instruction
// read as an address while other single instructions are commands, records shorter than their
// count, data without an address (kIgnored) and opcodes Decode does not take (kUnknown).
TEST(SplashRecordsTest, DecodingSingleRecords) {
  const DecodeCase cases[] = {
      {"twelve instructions keep ten", "", LongCommand(12), SplashRecords::kItem, FirstTen()},
      {"one DDRAM instruction is an address", "", Bytes("06 94 00 01 00 64 80"), SplashRecords::kAddressCommand, {}},
      {"one CGRAM instruction is an address", "", Bytes("06 94 00 01 00 64 40"), SplashRecords::kAddressCommand, {}},
      {"one function set is a command", "", Bytes("06 94 00 01 00 64 3F"), SplashRecords::kItem,
       CommandItem({{100, 0x3F}})},
      {"two DDRAM instructions are a command", "", Bytes("09 94 00 02 00 64 80 00 64 C0"), SplashRecords::kItem,
       CommandItem({{100, 0x80}, {100, 0xC0}})},
      {"25 text bytes keep 20", "06 94 00 01 00 64 80", LongText(25), SplashRecords::kItem,
       TextItem(0, 0, "abcdefghijklmnopqrst")},
      {"address 0x7F", "06 94 00 01 00 64 FF", LongText(1), SplashRecords::kItem, TextItem(7, 3, "a")},
      {"waits and flags come from both records", "06 94 07 01 12 34 D4", Bytes("06 95 05 AB CD 01 41"),
       SplashRecords::kItem, WithWaits(TextItem(3, 0, "A"), 0x1234, 7, 0xABCD, 5)},
      {"glyph of three rows leaves the rest blank", "06 94 00 01 00 64 48", Bytes("08 95 01 00 40 03 01 02 03"),
       SplashRecords::kItem, FontItem(1, {1, 2, 3})},
      {"glyph record shorter than its count", "06 94 00 01 00 64 48", Bytes("07 95 01 00 40 08 01 02"),
       SplashRecords::kItem, FontItem(1, {1, 2})},
      {"text shorter than its count reads zeros", "06 94 00 01 00 64 80", Bytes("06 95 01 00 40 03 41"),
       SplashRecords::kItem, TextItem(0, 0, std::string("A\0\0", 3))},
      {"timer without its body", "", Bytes("01 71"), SplashRecords::kItem, Simple(Timer, 0)},
      {"data without an address", "", Bytes("06 95 01 00 40 01 41"), SplashRecords::kIgnored, {}},
      {"unknown opcode", "", Bytes("02 99 00"), SplashRecords::kUnknown, {}},
      {"host-only report", "", Bytes("02 C1 FF"), SplashRecords::kUnknown, {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    SplashItem held;
    if (*c.held) {
      const std::vector<uint8_t> address = Bytes(c.held);
      // The address record is decoded on its own with a null held slot; ASSERT ends the test if it
      // is not taken as an address, since the record under test would then decode against an empty
      // slot.
      ASSERT_EQ(SplashRecords::Decode(address.data(), address.size(), nullptr, held), SplashRecords::kAddressCommand);
    }
    SplashItem item;
    EXPECT_EQ(SplashRecords::Decode(c.record.data(), c.record.size(), &held, item), c.meaning);
    // For any other meaning the item output is left unchecked.
    if (c.meaning == SplashRecords::kItem) {
      EXPECT_EQ(item, c.item);
    }
  }
}

// Only the fields of the item's kind count, text up to length and command steps up to count, so
// bytes past those limits and fields of other kinds do not matter; items of different kinds differ
// even when their values are equal.
TEST(SplashItemTest, EqualityLooksOnlyAtTheKindsFields) {
  SplashItem a = TextItem(1, 2, "ab");
  SplashItem b = a;
  b.text[5] = 'z';  // past length
  b.delay = 7;      // not a text field
  EXPECT_EQ(a, b);
  b.text[1] = 'c';
  EXPECT_NE(a, b);
  SplashItem c = CommandItem({{100, 1}});
  SplashItem d = c;
  d.instructions[3] = 9;  // past count
  EXPECT_EQ(c, d);
  d.waits[0] = 101;
  EXPECT_NE(c, d);
  EXPECT_NE(Simple(Timer, 1), Simple(Led, 1));
}

}  // namespace
