/*
 * Tests SplashTransfer's upload, download and import against an in-memory splash memory, a status
 * line that keeps every text, and a scripted prompter. FakeSplashMemory loads each written HEX
 * file into a 4096-byte array. It takes the content length from the first two image bytes. StxSize
 * shows that length only after RequestMaxStxSize is called, so a test sees it only once the
 * transfer asks. A download writes the requested byte range of the same array back out as HEX, so
 * an upload followed by a download or an import passes through one shared image.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "protocol/HexImage.h"
#include "protocol/Reports.h"
#include "splash/SplashDecoder.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashTransfer.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TempDir.h"
#include "tests/splash/SplashTestItems.h"

using namespace splash_test;

namespace {

// A splash memory that keeps what is written to it and reports the stored content length
// from the image header, as the module does.
class FakeSplashMemory : public SplashMemory {
 public:
  // Records the call, then copies the HEX file into memory. The first two image bytes,
  // little-endian, are the stored length: kEmptyImage starts 21 00, so storedSize becomes 0x21 =
  // 33, which is the value the empty-list test later reads through StxSize.
  bool WriteHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t limit) override {
    calls.push_back("write " + fileName);
    EXPECT_FALSE(quiet);
    EXPECT_EQ(memoryType, MEMORY_SPLASH);
    EXPECT_EQ(limit, 0xFFFFFFFFu);
    // A failed write leaves memory and storedSize as they were; the call is still recorded first.
    if (failWrite) return false;
    EXPECT_TRUE(LoadHexImage(memory.data(), static_cast<uint32_t>(memory.size()), fileName));
    storedSize = static_cast<uint16_t>(memory[0] | memory[1] << 8);
    return true;
  }
  bool ReadToHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t start,
                     uint32_t end) override {
    // The range end is exclusive, so a read of 0..3 exports exactly three bytes.
    calls.push_back("read " + fileName + " " + std::to_string(start) + ".." + std::to_string(end));
    EXPECT_FALSE(quiet);
    EXPECT_EQ(memoryType, MEMORY_SPLASH);
    if (failRead) return false;
    return WriteHexImage(60, fileName, memory.data() + start, end - start);
  }
  // Only this call makes the stored length visible through StxSize; download tests that skip the
  // upload set reportedSize directly instead.
  void RequestMaxStxSize() override {
    calls.push_back("sizes");
    reportedSize = storedSize;
  }
  uint16_t MaxStxSize() const override { return maxSize; }
  uint16_t StxSize() const override { return reportedSize; }

  // Filled with 0xFF, so bytes past a written image keep that value and memory that was never
  // written reads as erased.
  std::vector<uint8_t> memory = std::vector<uint8_t>(4096, 0xFF);
  // The raw size the module reports; the tests show the usable budget is this minus 64 and never
  // below zero: 100 gives 36, 0 gives 0.
  uint16_t maxSize = 1024;
  uint16_t storedSize = 0;
  uint16_t reportedSize = 0;
  bool failWrite = false;
  bool failRead = false;
  std::vector<std::string> calls;
};

class RecordingStatusLine : public SplashStatusLine {
 public:
  void SetStatusText(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

class SplashTransferTest : public testing::Test {
 protected:
  void SetList(const std::vector<SplashItem>& items) {
    list.DeleteAll();
    for (const SplashItem& item : items) list.Append(item);
  }
  // Returns the last status text, or --- when none was set, so a missing status is visible in a
  // failure message.
  std::string Status() const { return status.texts.empty() ? "---" : status.texts.back(); }

  TempDir dir;
  SplashItemVector list;
  RecordingStatusLine status;
  ScriptedPrompter prompter;
  FakeSplashMemory memory;
  SplashEncoder encoder;
  // Declared after every member it refers to, so all of them are constructed before the transfer
  // binds to them.
  SplashTransfer transfer{list, status, prompter, memory, encoder};
};

const char* const kNeverOn =
    "This splash never switches the display on: its text will not be visible. Add 'Display ON' at the start?";

const char* const kEmptyImage =
    "21 00 03 71 00 14 18 94 00 07 13 88 30 00 C8 30 00 64 30 00 64 38 00 64 08 07 D0 01 00 64 06 "
    "03 72 00 00 FF";

TEST_F(SplashTransferTest, UploadOfTheEmptyListAsksFirst) {
  prompter.answers = {false};
  transfer.UploadSplash();
  EXPECT_EQ(prompter.questions, std::vector<std::string>{"Are you sure you want to upload empty content?"});
  EXPECT_TRUE(memory.calls.empty());
  EXPECT_TRUE(status.texts.empty());
  EXPECT_FALSE(std::filesystem::exists("splash_write.hex"));

  transfer.UploadSplash();
  EXPECT_EQ(memory.calls, (std::vector<std::string>{"write splash_write.hex", "sizes"}));
  // 36 image bytes plus one more: the 37th must still hold the 0xFF fill, which shows the write
  // stopped at the end of the image.
  EXPECT_EQ(Hex({memory.memory.begin(), memory.memory.begin() + 37}), std::string(kEmptyImage) + " FF");
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Splash uploaded successfully!"});
  EXPECT_EQ(Status(), "Splash uploaded successfully!");
  // 33 content bytes plus 3 make the 36-byte image; the same plus 3 sizes the reads and buffers in
  // the tests below.
  EXPECT_EQ(memory.StxSize(), 33);
  EXPECT_TRUE(std::filesystem::exists("SplashContent.h"));
}

TEST_F(SplashTransferTest, UploadWritesTheImageAsHexInRecordsOf32) {
  SetList({TextItem(0, 0, "Hello, world"), TextItem(1, 0, "second line"), Simple(Timer, 30)});
  transfer.UploadSplash();
  EXPECT_EQ(prompter.questions, std::vector<std::string>{kNeverOn}) << "answered No: uploaded as it is";
  const std::string hex = dir.Read("splash_write.hex");
  // An extended address record for 0 comes first, then data records of 0x20 = 32 bytes starting at
  // address 0, and the end-of-file record last.
  EXPECT_EQ(hex.substr(0, 17), ":020000040000FA\r\n");
  EXPECT_EQ(hex.substr(17, 9), ":20000000");
  EXPECT_EQ(hex.substr(hex.size() - 13), ":00000001FF\r\n");
  std::vector<uint8_t> image(36 + 25 + 24 + 4);
  ASSERT_TRUE(LoadHexImage(image.data(), static_cast<uint32_t>(image.size()), "splash_write.hex"));
  SplashItemVector decoded;
  // Decoding the loaded bytes must give back the list, so the file holds the whole image.
  EXPECT_TRUE(DecodeSplash(image.data(), image.size(), 1000, decoded));
  EXPECT_EQ(decoded.Items(), list.Items());
}

TEST_F(SplashTransferTest, UploadThatDoesNotFitWritesNothing) {
  // With a budget of maxSize minus 64, the cases get 36, 0 and 45 bytes. Each list needs more than
  // its budget, so only the usage line and the reason are reported.
  const struct {
    uint16_t maxSize;
    std::vector<SplashItem> items;
    std::string status;
  } cases[] = {
      {100, {Simple(Led, 1)}, "ERROR: Splash uses 35 from 36 bytes"},
      {0, {Simple(Led, 1)}, "ERROR: Splash uses 35 from 0 bytes"},
      {64 + 45, {Simple(Led, 1), TextItem(0, 0, "too long"), Simple(Led, 2)}, "ERROR: Splash uses 38 from 45 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    memory.maxSize = c.maxSize;
    // Reset for each case so the expectations see only this upload's calls and messages.
    memory.calls.clear();
    prompter.messages.clear();
    SetList(c.items);
    transfer.UploadSplash();
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Splash data too long!"});
    // The usage, then why nothing was sent.
    const std::string status = Status();
    EXPECT_EQ(status.substr(0, status.find('\n')), c.status);
    EXPECT_TRUE(status.ends_with("does not fit: nothing was uploaded.") ||
                status.ends_with("do not fit: nothing was uploaded."))
        << status;
    EXPECT_TRUE(memory.calls.empty());
    EXPECT_FALSE(std::filesystem::exists("splash_write.hex"));
  }
}

TEST_F(SplashTransferTest, UploadNamesTheLineOfLcdIniThatNoRecordHolds) {
  // The third line of lcd.ini, after a comment and one normal line, is 65*3-1 = 194 characters
  // long, the length of 65 space-separated byte pairs. That is one byte more than a record holds.
  dir.Write("lcd.ini", "# init\n94 00 01 00 64 0C\n" + std::string(65 * 3 - 1, '1') + "\n");
  SetList({Simple(Led, 1)});
  transfer.UploadSplash();
  const std::string text = "ERROR: Line 3 of lcd.ini is too long: 65 bytes, a splash record holds 64!";
  EXPECT_EQ(prompter.messages, std::vector<std::string>{text});
  EXPECT_EQ(Status(), text);
  EXPECT_TRUE(memory.calls.empty());
  EXPECT_FALSE(std::filesystem::exists("splash_write.hex"));
}

// The initialisation leaves the display off, so a splash that never switches it on shows
// nothing: the upload offers the command that does.
TEST_F(SplashTransferTest, UploadOffersToSwitchTheDisplayOn) {
  const SplashItem displayOn = CommandItem({{100, 0x0C}});
  const SplashItem hello = TextItem(0, 0, "Hello");
  const struct {
    const char* what;
    std::string ini;  // "" for none
    std::vector<SplashItem> items;
    bool asked;
  } cases[] = {
      {"text and a wait", "", {hello, Simple(Timer, 30)}, true},
      {"text inside a repeat block", "", {Simple(CycleStart, 2), hello, Simple(CycleStop)}, true},
      {"switched on later in the list", "", {hello, Simple(Timer, 5), CommandItem({{10000, 0x01}, {100, 0x0E}})}, false},
      {"switched off, not on", "", {CommandItem({{100, 0x08}}), hello}, true},
      {"no text", "", {Simple(Brightness, 20), Simple(Timer, 5)}, false},
      {"text of length 0 shows nothing", "", {TextItem(1, 0, "")}, false},
      {"lcd.ini switches it on", "94 00 02 00 64 38 00 64 0C\n", {hello}, false},
      {"lcd.ini switches it on and off again", "94 00 02 00 64 0C 00 64 08\n", {hello}, true},
      {"lcd.ini without display instructions", "91 14\n", {hello}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed each time, because a case with an empty ini writes no file and must not see the
    // previous case's file.
    std::filesystem::remove("lcd.ini");
    if (!c.ini.empty()) dir.Write("lcd.ini", c.ini);
    SetList(c.items);
    prompter.questions.clear();
    // Cancel on the display question stops the upload, so memory.calls is empty in exactly the
    // cases that ask.
    prompter.choices = {Prompter::Answer::Cancel};
    memory.calls.clear();
    transfer.UploadSplash();
    EXPECT_EQ(prompter.questions, c.asked ? std::vector<std::string>{kNeverOn} : std::vector<std::string>{});
    EXPECT_EQ(list.Items(), c.items);
    EXPECT_EQ(memory.calls.empty(), c.asked) << "Cancel stops the upload";
  }

  std::filesystem::remove("lcd.ini");
  SetList({hello, Simple(Timer, 30)});
  // Selects the Timer row; after displayOn is put at the front, the selection follows the Timer to
  // index 2.
  list.SetSelection(1, 1);
  prompter.choices = {Prompter::Answer::Yes};
  transfer.UploadSplash();
  EXPECT_EQ(list.Items(), (std::vector<SplashItem>{displayOn, hello, Simple(Timer, 30)}));
  EXPECT_EQ(list.FirstSelected(), 2) << "the selection stays on its item";
  EXPECT_EQ(Status(), "Splash uploaded successfully!");
  // The image is the stored content length plus 3 bytes.
  std::vector<uint8_t> image(memory.StxSize() + 3u);
  ASSERT_TRUE(LoadHexImage(image.data(), static_cast<uint32_t>(image.size()), "splash_write.hex"));
  SplashItemVector stored;
  EXPECT_TRUE(DecodeSplash(image.data(), image.size(), 1000, stored));
  EXPECT_EQ(stored.Items(), list.Items());

  prompter.questions.clear();
  // The list now starts with displayOn, so a second upload has nothing to offer.
  transfer.UploadSplash();
  EXPECT_TRUE(prompter.questions.empty()) << "asked no more";
}

TEST_F(SplashTransferTest, UploadThatFitsReportsTheOutcome) {
  SetList({Simple(Led, 1)});
  // Budget 104 - 64 = 40.
  memory.maxSize = 64 + 40;
  transfer.UploadSplash();
  EXPECT_EQ(Status(), "Splash uploaded successfully!") << "39 bytes fit a budget of 40";
  memory.failWrite = true;
  transfer.UploadSplash();
  EXPECT_EQ(Status(), "ERROR: Could not upload splash to LCD!");
  EXPECT_EQ(prompter.messages.back(), "ERROR: Could not upload splash to LCD!");
  EXPECT_EQ(memory.calls.back(), "sizes") << "the sizes are asked again after a failed write too";
}

TEST_F(SplashTransferTest, UploadWithoutATemporaryFile) {
  // A directory under the temporary file's name makes the HEX file impossible to write, so the
  // upload stops before it calls the memory at all.
  std::filesystem::create_directory("splash_write.hex");
  SetList({Simple(Led, 1)});
  transfer.UploadSplash();
  EXPECT_EQ(Status(), "ERROR: Could not write temporary splash file!");
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"ERROR: Could not write temporary splash file!"});
  EXPECT_TRUE(memory.calls.empty());
}

TEST_F(SplashTransferTest, DownloadReplacesTheListWithTheStoredSplash) {
  SetList({Simple(CycleStart, 3), TextItem(2, 5, "abc"), Simple(CycleStop)});
  // Uploaded first so the memory holds this list's image for the download to read back.
  transfer.UploadSplash();
  const std::vector<SplashItem> uploaded = list.Items();
  SetList({Simple(Led, 9)});
  // Answering No to the overwrite question keeps the edited list.
  prompter.answers = {false};
  transfer.DownloadSplash();
  EXPECT_EQ(list.Items(), std::vector<SplashItem>{Simple(Led, 9)}) << "cancelled";
  EXPECT_EQ(prompter.questions.back(), "Are you sure you want to overwrite the edited content?");

  transfer.DownloadSplash();
  // The read covers the whole image from offset 0: the stored length plus 3.
  EXPECT_EQ(memory.calls.back(), "read splash_read.hex 0.." + std::to_string(memory.StxSize() + 3));
  EXPECT_EQ(list.Items(), uploaded);
  EXPECT_EQ(Status(), "Splash downloaded!");
  // The wait cursor is shown once and its depth is back to zero, so showing and hiding stay
  // balanced.
  EXPECT_EQ(prompter.waitCursorShown, 1);
  EXPECT_EQ(prompter.waitDepth, 0);
}

TEST_F(SplashTransferTest, DownloadOfAnEmptyListAsksNothing) {
  transfer.DownloadSplash();
  EXPECT_TRUE(prompter.questions.empty());
  // Nothing was uploaded, so StxSize is 0 and only the 3 bytes around the empty content are read.
  EXPECT_EQ(memory.calls.back(), "read splash_read.hex 0..3");
  EXPECT_EQ(Status(), "Splash downloaded with errors!!!\nThe module holds no splash.")
      << "erased memory holds no start marker";
}

TEST_F(SplashTransferTest, DownloadFailures) {
  SetList({Simple(Led, 9)});
  // A failing read leaves the list alone and still restores the wait cursor.
  memory.failRead = true;
  transfer.DownloadSplash();
  EXPECT_EQ(Status(), "Download failed");
  EXPECT_EQ(list.Items(), std::vector<SplashItem>{Simple(Led, 9)});
  EXPECT_EQ(prompter.waitDepth, 0);

  // A read that leaves no HEX file behind.
  memory.failRead = false;
  // Writes a file that is not HEX and reports success, so the failure only appears when the file
  // is parsed.
  class BrokenRead : public FakeSplashMemory {
    bool ReadToHexFile(bool, int32_t, const std::string& fileName, uint32_t, uint32_t) override {
      FILE* file = std::fopen(fileName.c_str(), "w");
      std::fputs("not hex\n", file);
      std::fclose(file);
      return true;
    }
  } broken;
  // A second transfer is needed because the fixture's transfer is bound to the fixture's memory.
  SplashTransfer brokenTransfer(list, status, prompter, broken, encoder);
  brokenTransfer.DownloadSplash();
  EXPECT_EQ(Status(), "Parsing not succesfull! (1)");
  EXPECT_EQ(list.Items(), std::vector<SplashItem>{Simple(Led, 9)});
}

TEST_F(SplashTransferTest, DownloadWithErrorsKeepsWhatWasDecoded) {
  // The first two bytes give the length 0x0C = 12, which matches reportedSize. The decode reports
  // an error, yet the items it could read still replace the list.
  const std::vector<uint8_t> image = Bytes("0C 00 03 72 00 00 02 81 05 02 EE 00 02 81 06 FF");
  std::copy(image.begin(), image.end(), memory.memory.begin());
  memory.reportedSize = 12;
  transfer.DownloadSplash();
  EXPECT_EQ(Status(), "Splash downloaded with errors!!!");
  EXPECT_EQ(list.Items(), (std::vector<SplashItem>{Simple(Led, 5), Simple(Led, 6)}));
}

TEST_F(SplashTransferTest, DownloadLargerThanTheBudgetSaysWhatIsLeftOut) {
  // Four LED items after the start marker; a budget of 9 ends the list after the first.
  const std::vector<uint8_t> image = Bytes("12 00 03 72 00 00 02 81 05 02 81 06 02 81 07 02 81 08 FF");
  std::copy(image.begin(), image.end(), memory.memory.begin());
  // 0x12 = 18, the length stored in the first two image bytes; the budget below is 73 - 64 = 9.
  memory.reportedSize = 0x12;
  memory.maxSize = 64 + 9;
  transfer.DownloadSplash();
  EXPECT_EQ(list.Items(), std::vector<SplashItem>{Simple(Led, 5)});
  EXPECT_EQ(Status(), "Splash downloaded!");
  EXPECT_EQ(prompter.messages,
            std::vector<std::string>{"The splash is cut at the module's budget of 9 bytes: 3 items are left out!"});
}

class SplashImportTest : public SplashTransferTest {
 protected:
  // Scripts the file dialog's answer before importing, so each call opens exactly this file.
  void Import(const std::string& fileName) {
    prompter.files = {fileName};
    transfer.ImportSplashHex();
  }
};

TEST_F(SplashImportTest, ImportOfAnUploadedImage) {
  SetList({Simple(Brightness, 20), FontItem(3, {1, 2, 3, 4, 5, 6, 7, 8}), Simple(Timer, 65535)});
  transfer.UploadSplash();
  const std::vector<SplashItem> uploaded = list.Items();
  list.DeleteAll();
  Import("splash_write.hex");
  // The importer offers its own filter with *.hex as the chosen pattern.
  EXPECT_EQ(prompter.fileDialogs.back(),
            (std::pair<std::string, std::string>{SplashTransfer::kImportFilter, "*.hex"}));
  EXPECT_EQ(list.Items(), uploaded);
  // Only the upload's message is there: a clean import adds none.
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Splash uploaded successfully!"});
  EXPECT_EQ(prompter.waitCursorShown, 1);
  EXPECT_EQ(prompter.waitDepth, 0);
}

TEST_F(SplashImportTest, ImportOfASplashScriptGivesItsListOrNamesItsMistake) {
  SetList({Simple(Led, 9)});
  dir.Write("boot.splash", "backlight 20\nrepeat 2 {\n  timer forever\n}\n");
  prompter.answers = {true, true};
  Import("boot.splash");
  EXPECT_EQ(list.Items(), (std::vector<SplashItem>{Simple(Brightness, 20), Simple(CycleStart, 2),
                                                   Simple(Timer, 65535), Simple(CycleStop)}));
  EXPECT_TRUE(prompter.messages.empty());
  dir.Write("bad.splash", "backlight 20\n  leds 300\n");
  Import("bad.splash");
  EXPECT_EQ(prompter.messages,
            std::vector<std::string>{"The splash script cannot be imported:\n"
                                     "bad.splash:2:8: LED mask 300 is outside 0–255"});
  EXPECT_EQ(list.Count(), 4) << "the list stays as it was";
}

TEST_F(SplashImportTest, ImportAsksAndCanBeCancelled) {
  SetList({Simple(Led, 9)});
  // Answering No to the opening question skips the file dialog entirely.
  prompter.answers = {false};
  transfer.ImportSplashHex();
  EXPECT_TRUE(prompter.fileDialogs.empty());
  transfer.ImportSplashHex();  // OK, then the file dialog is cancelled
  EXPECT_EQ(prompter.fileDialogs.size(), 1u);
  EXPECT_EQ(list.Items(), std::vector<SplashItem>{Simple(Led, 9)});
  EXPECT_TRUE(prompter.messages.empty());
}

struct ImportCase {
  const char* what;
  std::string file;  // text of the HEX file; "" for a missing file
  std::vector<SplashItem> items;
  bool invalidMessage;
};

// ":LLAAAA00DD..CC" with the checksum worked out.
std::string DataLine(uint16_t address, const std::string& bytes) {
  std::vector<uint8_t> data = Bytes(bytes);
  std::vector<uint8_t> record{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                              static_cast<uint8_t>(address & 0xFF), 0x00};
  record.insert(record.end(), data.begin(), data.end());
  // The checksum is the two's complement of the byte sum. For 02 81 05 at address 0, the sum is
  // 03+02+81+05 = 0x8B, so the checksum is 0x75, the value the bad-checksum case expects.
  uint8_t sum = 0;
  for (uint8_t b : record) sum = static_cast<uint8_t>(sum + b);
  record.push_back(static_cast<uint8_t>(-sum));
  std::string line = ":" + Hex(record) + "\r\n";
  // Hex separates bytes with spaces, and a record line must not contain any.
  line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
  return line;
}

TEST_F(SplashImportTest, ImportedFiles) {
  const std::string start = "00 00 03 72 00 00 ";
  const std::string end = ":00000001FF";
  // Records are laid end to end in file order whatever their addresses. Items decoded before a
  // fault are kept, and a fault or an empty result adds the invalid-file message.
  const ImportCase cases[] = {
      {"records laid one after another whatever their addresses", DataLine(0x100, start) + DataLine(0x10, "02 81 05") + end,
       {Simple(Led, 5)}, false},
      {"no start marker", DataLine(0, "00 00 02 81 05") + end, {}, true},
      {"start marker alone", DataLine(0, start) + end, {}, true},
      {"unknown record after good ones", DataLine(0, start + "02 81 05 02 EE 00") + end, {Simple(Led, 5)}, true},
      // The last record ends at 9: the copy stops after nine of its fifteen bytes.
      {"more data than the image size", DataLine(0, start + "02 81 05 02 81 06") + DataLine(6, "02 81 07") + end,
       {Simple(Led, 5)}, false},
      {"overlapping records", DataLine(0, start + "02 81 05") + DataLine(4, "00 00 02 81 05") + end, {Simple(Led, 5)},
       false},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("in.hex", c.file);
    prompter.messages.clear();
    SetList({});
    Import("in.hex");
    EXPECT_EQ(list.Items(), c.items);
    EXPECT_EQ(prompter.messages, c.invalidMessage ? std::vector<std::string>{"Hex file seems to be invalid!"}
                                                  : std::vector<std::string>{});
  }
}

// A file that is not taken leaves the list alone and says why below the usual message.
TEST_F(SplashImportTest, FilesThatAreNotTakenChangeNothingAndSayWhy) {
  // Each reason goes on its own line after the fixed first line of the message.
  const struct {
    const char* what;
    std::string file;
    const char* reason;
  } cases[] = {
      {"missing", "", "cannot open in.hex: No such file or directory"},
      {"not HEX", "hello\n", "line 1: not a record"},
      {"bad checksum", ":0300000002810577\r\n:00000001FF", "line 1: checksum is 77, expected 75"},
      {"no data", ":00000001FF", "the file holds no data"},
      {"image size 0", ":00000000" "00\r\n:00000001FF", "the file holds no data"},
      {"image size 500000", ":020000040007F3\r\n" + DataLine(0xA11F, "00") + ":00000001FF",
       "the image is larger than a splash image can be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("in.hex");
    if (!c.file.empty()) dir.Write("in.hex", c.file);
    // Yes to the opening question so that the file is actually opened.
    SetList({Simple(Led, 9)});
    prompter.answers = {true};
    prompter.messages.clear();
    Import("in.hex");
    EXPECT_EQ(list.Items(), std::vector<SplashItem>{Simple(Led, 9)});
    EXPECT_EQ(prompter.messages, std::vector<std::string>{std::string("Hex file seems to be invalid!\n") + c.reason});
  }
}

TEST_F(SplashImportTest, ImportLargerThanTheBudgetSaysWhatIsLeftOut) {
  const std::string start = "00 00 03 72 00 00 ";
  // With maxSize 73 the budget is 9: after the six bytes of start, the first three-byte record
  // reaches 9, so every later record counts as left out.
  const struct {
    uint16_t maxSize;
    std::string records;
    std::vector<std::string> messages;
  } cases[] = {
      {64 + 9, "02 81 05 02 81 06 FF", {"The splash is cut at the module's budget of 9 bytes: 1 item is left out!"}},
      {64 + 9, "02 81 05 02 81 06 02 81 07 FF",
       {"The splash is cut at the module's budget of 9 bytes: 2 items are left out!"}},
      {64 + 9, "02 81 05 FF", {}},
      // Not connected: nothing fits. The file is a valid splash, so the cut is all there is
      // to say, once.
      {0, "02 81 05 FF", {"The splash is cut at the module's budget of 0 bytes: 1 item is left out!"}},
      // A fault within the budget and items beyond it: both, in one message.
      {64 + 12, "02 EE 00 02 81 05 02 81 07 FF",
       {"Hex file seems to be invalid!\nThe splash is cut at the module's budget of 12 bytes: 1 item is left out!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    memory.maxSize = c.maxSize;
    // The image size comes from the end of this single record.
    dir.Write("in.hex", DataLine(0, start + c.records) + ":00000001FF");
    SetList({});
    prompter.messages.clear();
    Import("in.hex");
    EXPECT_EQ(prompter.messages, c.messages);
  }
}

TEST_F(SplashImportTest, ImageJustBelowTheSizeLimitIsTaken) {
  // 0x7A11E + 1 = 499999 bytes; the data itself is one small record at the end.
  dir.Write("in.hex", ":020000040007F3\r\n" + DataLine(0xA11E, "00") + ":00000001FF");
  SetList({Simple(Led, 9)});
  Import("in.hex");
  EXPECT_TRUE(list.Items().empty()) << "decoded (nothing) and replaced";
  // Decoding yields no items, and that alone draws the invalid-file message.
  EXPECT_EQ(prompter.messages, std::vector<std::string>{"Hex file seems to be invalid!"});
}

TEST_F(SplashImportTest, RandomFilesDecodeTheirRecordsLaidEndToEnd) {
  // A fixed seed makes every run reproducible; the trace prints the run number and its file.
  std::mt19937 rng(17);
  for (int run = 0; run < 300; ++run) {
    std::vector<SplashItem> items(rng() % 12);
    for (SplashItem& item : items) item = RandomItem(rng);
    SplashItemVector source(items);
    SplashImage image = encoder.EncodeSplash(source, 2000, false);
    // The header is written after encoding, so the first bytes carry the content length.
    SplashEncoder::WriteHeader(image);
    std::vector<uint8_t> bytes(image.buffer.begin(), image.buffer.begin() + image.placed);
    const bool damaged = rng() % 2;
    // Half the runs overwrite one to three random bytes.
    for (int hits = damaged ? 1 + rng() % 3 : 0; hits > 0; --hits) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
    // Records of random lengths, now and then at a wrong address.
    std::string file;
    size_t imageSize = 0;
    for (size_t pos = 0; pos < bytes.size();) {
      const size_t n = std::min<size_t>(1 + rng() % 40, bytes.size() - pos);
      // In damaged runs, about one record in four gets a random address below 600.
      const uint16_t address = static_cast<uint16_t>(damaged && rng() % 4 == 0 ? rng() % 600 : pos);
      file += DataLine(address, Hex({bytes.begin() + pos, bytes.begin() + pos + n}));
      // Overwritten on each record, so it ends as the last record's address plus its length, which
      // is the image size the import uses.
      imageSize = address + n;
      pos += n;
    }
    dir.Write("in.hex", file + ":00000001FF");
    SetList({Simple(Led, 9)});
    prompter.messages.clear();
    Import("in.hex");

    SCOPED_TRACE(testing::Message() << "run " << run << "\n" << file);
    // The expected input is the bytes in file order, cut at that size (a wrong last address can
    // put it past the data), with 0xFF appended, decoded with the fixture's budget.
    std::vector<uint8_t> laid(bytes.begin(), bytes.begin() + std::min(imageSize, bytes.size()));
    laid.push_back(0xFF);
    SplashItemVector expected;
    const bool ok = DecodeSplash(laid.data(), laid.size(), SplashBudget(memory.maxSize), expected);
    EXPECT_EQ(list.Items(), expected.Items());
    // One message when decoding fails or yields nothing, none otherwise.
    EXPECT_EQ(prompter.messages.size(), !ok || expected.Empty() ? 1u : 0u);
    if (!damaged) {
      // Undamaged files must round-trip to exactly the items that were encoded.
      EXPECT_EQ(list.Items(), items);
    }
  }
}

}  // namespace
