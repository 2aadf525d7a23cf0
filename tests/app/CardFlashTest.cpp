/*
 * Tests the flash page against a virtual module. It checks which actions each mode lists, how
 * selection and keys start them, and what writing, reading, erasing and comparing EEPROM or flash
 * do to the module, the files and the dialogs. Each test queues what a user would do: file names
 * in host.prompts.files, answers to questions, and dialog steps in host.dialogs.steps that fill in
 * and accept or cancel a dialog. It then runs the selected action and checks the module's memory,
 * the reports it received, the files written and the messages, questions and dialog titles
 * recorded.
 */
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QCheckBox>
#include <QLineEdit>

#include "app/CCardFlash.h"
#include "app/CCompareDlg.h"
#include "app/CCompareResult.h"
#include "app/CReadMinMax.h"
#include "protocol/HexImage.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "tests/app/CardFixture.h"
#include "tests/splash/SplashTestItems.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Step = FakeDialogRunner::Step;

// This is the first line of every refused range; the tests append the detail line that follows it.
const char* const kRangeError = "Start or end address eronated! (start>=end)";
// The closing lines of a compare result that was cut short, with line ends as the page writes
// them.
const char* const kStop = "More than 15 differences found\r\nComparing stopped!\n";

Bytes Pattern(size_t n, uint8_t seed) {
  Bytes bytes(n);
  // Each byte is seed + 7i modulo 256. Seed 3 gives 3, 10, 17, … and 0xFC at index 255, so a wrong
  // offset or a lost byte shows.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
  return bytes;
}

// Returns the entries in list order, to compare with a mode's expected list.
QStringList Entries(const CCardFlash& page) {
  QStringList entries;
  for (int i = 0; i < page.ActionList()->count(); ++i) entries << page.ActionList()->item(i)->text();
  return entries;
}

void Choose(CCardFlash& page, const QString& entry) {
  // Exactly one entry must match, so a renamed or doubled entry fails here instead of running
  // another action.
  const auto found = page.ActionList()->findItems(entry, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << entry.toStdString();
  page.ActionList()->setCurrentItem(found.front());
}

// A range dialog step: records the defaults shown, types the given range (null keeps the
// default) and answers.
Step Range(std::pair<std::string, std::string>* shown, const char* from, const char* to,
           int answer = QDialog::Accepted) {
  // The lambda captures by copy because the step runs later, when the page opens its dialog.
  return [=](QDialog& d) {
    auto& dialog = dynamic_cast<CReadMinMax&>(d);
    // The defaults are read before anything is typed over them.
    if (shown) *shown = {dialog.FromEdit()->text().toStdString(), dialog.ToEdit()->text().toStdString()};
    if (from) dialog.FromEdit()->setText(from);
    if (to) dialog.ToEdit()->setText(to);
    // Rejected cancels the action as the dialog's Cancel would.
    return answer;
  };
}

// A compare dialog step: fills it in and accepts.
Step Compare(std::function<void(CCompareDlg&)> fill) {
  // A reference dynamic_cast throws std::bad_cast when the page opened another dialog, so a step
  // out of order fails the test.
  return [fill](QDialog& d) {
    fill(dynamic_cast<CCompareDlg&>(d));
    return int(QDialog::Accepted);
  };
}

// The result dialog step: keeps the text it shows.
Step Result(std::string* text) {
  return [text](QDialog& d) {
    *text = dynamic_cast<CCompareResult&>(d).resultText;
    // Rejected only closes the result dialog; the test checks the text kept.
    return int(QDialog::Rejected);
  };
}

// The bytes of a HEX file at addresses 0..length-1, 0xFF where it has none.
Bytes Load(const std::string& file, uint32_t length) {
  Bytes image(length);
  // EXPECT rather than ASSERT, so the image is still returned and its comparison shows what
  // differs.
  EXPECT_TRUE(LoadHexImage(image.data(), length, file)) << file;
  return image;
}

}  // namespace

// A new page starts in flasher mode. SetMode swaps the entries and the firmware hint, and
// switching back restores both.
TEST(CardFlashListTest, EachModeListsItsActions) {
  FakeCardHost host;
  CCardFlash page(host);
  const QStringList flasher = {"Write firmware (0x2000-0x5FFF)", "Erase flash", "Read flash", "Compare flash"};
  const QStringList normal = {"Write internal EEPROM", "Read internal EEPROM", "Compare internal EEPROM"};
  EXPECT_TRUE(page.FlasherMode());
  EXPECT_EQ(Entries(page), flasher);
  EXPECT_TRUE(page.FirmwareHint()->isHidden());
  page.SetMode(false);
  EXPECT_EQ(Entries(page), normal);
  EXPECT_FALSE(page.FirmwareHint()->isHidden()) << "normal mode says where the firmware entry went";
  page.SetMode(true);
  EXPECT_EQ(Entries(page), flasher);
}

// The host is not connected. With no entry selected, running the action opens no file dialog and
// no other dialog, and the switch button only asks the host, which counts the requests in
// switchRequests.
TEST(CardFlashListTest, NothingSelectedDoesNothingAndSwitchModeAsksTheHost) {
  FakeCardHost host;
  CCardFlash page(host);
  page.SetMode(false);
  page.RunSelectedAction();
  EXPECT_TRUE(host.prompts.fileDialogs.empty());
  EXPECT_TRUE(host.dialogs.titles.empty());

  page.SwitchButton()->click();
  EXPECT_EQ(host.switchRequests, 1);
}

// Enter, keypad Enter and Space run the selected entry as a double-click does.
TEST(CardFlashListTest, EnterAndSpaceRunTheSelectedAction) {
  // Each key gets a fresh host and page, so the recorded file dialogs count for that key alone.
  for (QKeyCombination key : {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter),
                              QKeyCombination(Qt::Key_Space)}) {
    FakeCardHost host;
    CCardFlash page(host);
    page.SetMode(false);
    // A key pressed while no entry is selected must do nothing.
    QKeyEvent unselected(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(page.ActionList(), &unselected);
    EXPECT_TRUE(host.prompts.fileDialogs.empty()) << key.toCombined();
    // This entry's first visible step is its file dialog, so one recorded file dialog shows that
    // the key ran it.
    Choose(page, "Write internal EEPROM");
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(page.ActionList(), &press);
    EXPECT_EQ(host.prompts.fileDialogs.size(), 1u) << key.toCombined() << ": the file to write";
  }
}

class CardFlashNormalTest : public CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    page = std::make_unique<CCardFlash>(host);
    page->SetMode(false);
    eeprom = Pattern(256, 3);
    // The EEPROM holds a known 256-byte pattern for reads and compares. Clearing the reports
    // afterwards lets a test check that a refused action sent nothing.
    module.WriteMemory(ModuleEmulator::Memory::Eeprom, 0, eeprom);
    module.ClearReceivedReports();
  }

  std::unique_ptr<CCardFlash> page;
  Bytes eeprom;
};

// A file that looks like a splash image is worth a question before it goes into the
// EEPROM: No leaves the EEPROM as it was, Yes writes it.
TEST_F(CardFlashNormalTest, EepromWriteOfASplashImageAsksFirst) {
  using splash_test::Simple;
  SplashEncoder encoder;
  SplashImage image = encoder.EncodeSplash(
      SplashItemVector({Simple(Brightness, 10), splash_test::TextItem(1, 2, "Hi"), Simple(Timer, 5)}), 960, false);
  SplashEncoder::WriteHeader(image);
  // Only the placed bytes of a real splash image with its header go into the file. Its first two
  // bytes then give the records' length, which is what the page's question is about.
  const Bytes splash(image.buffer.begin(), image.buffer.begin() + image.placed);
  dir.Write("splash.hex", HexFileText(0, splash));
  // No comes first: the EEPROM must still hold the setup pattern over the splash's length. Then
  // Yes must put the splash there.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    host.prompts.questions.clear();
    host.prompts.answers = {yes};
    host.prompts.files.push_back("splash.hex");
    Choose(*page, "Write internal EEPROM");
    page->RunSelectedAction();
    ASSERT_EQ(host.prompts.questions.size(), 1u);
    EXPECT_EQ(host.prompts.questions[0],
              "splash.hex looks like a splash image: its first two bytes give the length of the splash records that "
              "follow. It belongs in the splash memory (the splash page uploads it). Write it into the EEPROM all "
              "the same?");
    EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Eeprom, 0, static_cast<uint32_t>(splash.size())),
              yes ? splash : Bytes(eeprom.begin(), eeprom.begin() + static_cast<long>(splash.size())));
  }
}

TEST_F(CardFlashNormalTest, EepromWriteThenReadBackWithTheDefaultRange) {
  // 64 bytes at address 0 make four 16-byte records.
  const Bytes written = Pattern(64, 0x40);
  dir.Write("eeprom.hex", HexFileText(0, written));
  host.prompts.files.push_back("eeprom.hex");
  Choose(*page, "Write internal EEPROM");
  page->RunSelectedAction();
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Eeprom, 0, 64), written);
  EXPECT_TRUE(host.prompts.questions.empty()) << "no splash image, no question";
  ASSERT_EQ(host.prompts.fileDialogs.size(), 1u);
  // The file dialog gets its filter in "text|pattern|" form, and *.hex as the default name.
  EXPECT_EQ(host.prompts.fileDialogs[0], std::make_pair(std::string("Hex files (*.hex)|*.hex|"), std::string("*.hex")));
  // The wait cursor was shown once for the write and taken down again, leaving depth 0.
  EXPECT_EQ(host.prompts.waitCursorShown, 1);
  EXPECT_EQ(host.prompts.waitDepth, 0);

  // The end of the range is exclusive, and the default range takes in the last byte too.
  std::pair<std::string, std::string> shown;
  host.prompts.files.push_back(dir.File("back.hex"));
  host.dialogs.steps.push_back(Range(&shown, nullptr, nullptr));
  Choose(*page, "Read internal EEPROM");
  page->RunSelectedAction();
  // The save dialog proposes read.hex.
  EXPECT_EQ(host.prompts.fileDialogs[1].second, "read.hex");
  // The default end x0100 is 256, one past the EEPROM's last address 0xFF.
  EXPECT_EQ(shown, std::make_pair(std::string("x0000"), std::string("x0100")));
  const Bytes expected = module.ReadMemory(ModuleEmulator::Memory::Eeprom, 0, 256);
  // The pattern puts 0xFC at 255, so a read that dropped the last byte would leave 0xFF there and
  // fail.
  ASSERT_NE(expected[255], 0xFF);
  EXPECT_EQ(Load("back.hex", 256), expected);
  EXPECT_TRUE(host.prompts.messages.empty());
}

TEST_F(CardFlashNormalTest, ReadRangeTexts) {
  struct Case {
    const char* from;
    const char* to;
    std::string refusal;  // empty: read
    uint32_t start;
    uint32_t end;
  };
  const std::string forms = "type x2000, 0x2000, 0X2000 or 8192.";
  // Equal or reversed ends are refused and shown in hex. "16" reads as 16 and x20 as 32, and
  // 0x10..0X20 gives the same 16 to 32. An empty or malformed text is refused by name.
  const Case cases[] = {
      {"x00FF", "x0000", kRangeError + std::string("\nstart 0x00FF is not below end 0x0000 (addresses as x2000, "
                                                   "0x2000, 0X2000 or 8192)"), 0, 0},
      {"x10", "0x10", kRangeError + std::string("\nstart 0x0010 is not below end 0x0010 (addresses as x2000, "
                                                  "0x2000, 0X2000 or 8192)"), 0, 0},
      {"16", "x20", "", 16, 32},  // digits only are decimal
      {"0x10", "0X20", "", 16, 32},
      {"", "8", "'' is not an address: " + forms, 0, 0},
      {"0x1G", "x20", "'0x1G' is not an address: " + forms, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    // The file is removed before each case, so a refusal can be checked by its absence.
    std::filesystem::remove("range.hex");
    host.prompts.messages.clear();
    module.ClearReceivedReports();
    host.prompts.files.push_back("range.hex");
    host.dialogs.steps.push_back(Range(nullptr, c.from, c.to));
    Choose(*page, "Read internal EEPROM");
    page->RunSelectedAction();
    if (!c.refusal.empty()) {
      EXPECT_EQ(host.prompts.messages, std::vector<std::string>{c.refusal});
      // A refused range sends nothing to the module and writes no file.
      EXPECT_TRUE(module.ReceivedReports().empty());
      EXPECT_FALSE(std::filesystem::exists("range.hex"));
      continue;
    }
    EXPECT_TRUE(host.prompts.messages.empty());
    Bytes expected(256, 0xFF);
    // Outside start..end the file holds no data and loads as 0xFF: 16..32 keeps eeprom[16] to
    // eeprom[31] only.
    std::copy(eeprom.begin() + c.start, eeprom.begin() + c.end, expected.begin() + c.start);
    EXPECT_EQ(Load("range.hex", 256), expected);
  }
}

// "From controller" reads into the working folder and replaces a file there only when the
// user says so.
TEST_F(CardFlashNormalTest, ControllerCopyGoesToTheWorkFolderAndIsReplacedOnlyWhenAllowed) {
  std::filesystem::create_directory(dir.Path() / "work");
  host.workFolder = dir.File("work");
  dir.Write("same.hex", HexFileText(0, Bytes(eeprom.begin(), eeprom.begin() + 256)));
  // read.hex already in the work folder is what the replace question is about.
  dir.Write("work/read.hex", "keep");
  const Step compare = Compare([this](CCompareDlg& dialog) {
    dialog.DumpsCheck()->setChecked(false);
    dialog.File2Edit()->setText(QString::fromStdString(dir.File("same.hex")));
  });
  Choose(*page, "Compare internal EEPROM");
  // No to the replace: the Compare dialog was shown, but no read and no Results dialog follow.
  host.prompts.answers = {false};
  host.dialogs.steps = {compare};
  page->RunSelectedAction();
  EXPECT_EQ(dir.Read("work/read.hex"), "keep");
  EXPECT_EQ(host.dialogs.titles.size(), 1u) << "no compare without the controller's copy";

  std::string result;
  // Yes: the read replaces the work folder's read.hex, and the compare with same.hex finds no
  // difference.
  host.prompts.answers = {true};
  host.dialogs.steps = {compare, Result(&result)};
  page->RunSelectedAction();
  EXPECT_EQ(result, "The two files are identical!");
  EXPECT_NE(dir.Read("work/read.hex"), "keep");
  EXPECT_FALSE(std::filesystem::exists(dir.File("read.hex"))) << "nothing in the current folder";
}

TEST_F(CardFlashNormalTest, CompareWithTheControllerFindsIdenticalFiles) {
  dir.Write("same.hex", HexFileText(0, Bytes(eeprom.begin(), eeprom.begin() + 256)));
  std::string result;
  host.dialogs.steps.push_back(Compare([](CCompareDlg& dialog) {
    // The defaults are the EEPROM's full range, read.hex as file 1, from the controller, and dumps
    // on; the test turns dumps off and names file 2.
    EXPECT_EQ(dialog.FromEdit()->text(), "x0000");
    EXPECT_EQ(dialog.ToEdit()->text(), "x0100");
    EXPECT_EQ(dialog.File1Edit()->text(), "read.hex");
    EXPECT_TRUE(dialog.FromControllerCheck()->isChecked());
    EXPECT_TRUE(dialog.DumpsCheck()->isChecked());
    dialog.DumpsCheck()->setChecked(false);
    dialog.File2Edit()->setText("same.hex");
  }));
  host.dialogs.steps.push_back(Result(&result));
  Choose(*page, "Compare internal EEPROM");
  page->RunSelectedAction();

  EXPECT_EQ(result, "The two files are identical!");
  EXPECT_EQ(host.dialogs.titles, (std::vector<std::string>{"Compare", "Results"}));
  // Without a work folder the controller's copy lands in the current folder. With dumps off, no
  // f1.txt is written.
  EXPECT_TRUE(std::filesystem::exists("read.hex"));
  EXPECT_FALSE(std::filesystem::exists("f1.txt"));
  EXPECT_TRUE(host.prompts.messages.empty());
}

TEST_F(CardFlashNormalTest, CompareOfDifferentFilesListsThemAndWritesBothDumps) {
  Bytes one(0x40, 0xFF);
  one[0x10] = 0x5A;
  dir.Write("one.hex", HexFileText(0x10, {0x5A}));
  // File 2 has only its address and end records, so every address reads 0xFF.
  dir.Write("two.hex", HexFileText(0x30, {}));  // no data at all
  std::string result;
  host.dialogs.steps.push_back(Compare([](CCompareDlg& dialog) {
    // The check starts on, so clicking turns it off: file 1 is a file, and nothing is read from
    // the module.
    dialog.FromControllerCheck()->click();
    dialog.File1Edit()->setText("one.hex");
    dialog.File2Edit()->setText("two.hex");
    dialog.FromEdit()->setText("x0");
    dialog.ToEdit()->setText("x40");
  }));
  host.dialogs.steps.push_back(Result(&result));
  Choose(*page, "Compare internal EEPROM");
  page->RunSelectedAction();

  // There is one difference: 0x10 holds 5A in file 1 and FF in file 2.
  EXPECT_EQ(result, "[00000010] 5A != FF\r\n");
  EXPECT_TRUE(module.ReceivedReports().empty());
  const std::string ff32(64, 'F');
  // A dump line holds 32 bytes as hex pairs, so x0..x40 gives two lines. The 0x5A at 0x10 follows
  // 16 bytes, which are 32 'F' characters, and 15 more bytes (30 'F') close the line.
  EXPECT_EQ(dir.Read("f1.txt"), "one.hex\r\n\r\n00000000: " + std::string(32, 'F') + "5A" + std::string(30, 'F') +
                                    "\r\n00000020: " + ff32);
  EXPECT_EQ(dir.Read("f2.txt"), "two.hex\r\n\r\n00000000: " + ff32 + "\r\n00000020: " + ff32);
}

TEST_F(CardFlashNormalTest, CompareStopsAfterFifteenDifferences) {
  Bytes other = eeprom;
  // Twenty bytes at 0, 10, …, 190 are inverted, so each one surely differs.
  for (int i = 0; i < 20; ++i) other[10 * i] ^= 0xFF;
  dir.Write("other.hex", HexFileText(0, other));
  std::string result;
  host.dialogs.steps.push_back(Compare([](CCompareDlg& dialog) { dialog.File2Edit()->setText("other.hex"); }));
  host.dialogs.steps.push_back(Result(&result));
  Choose(*page, "Compare internal EEPROM");
  page->RunSelectedAction();

  std::string expected;
  char line[48];
  // Only the first 15 differences are listed, then the stop notice.
  for (int i = 0; i < 15; ++i) {
    std::snprintf(line, sizeof line, "[%08X] %02X != %02X\r\n", 10 * i, eeprom[10 * i], other[10 * i]);
    expected += line;
  }
  EXPECT_EQ(result, expected + kStop);
}

TEST_F(CardFlashNormalTest, CompareFailuresAreShownAndNoResultFollows) {
  dir.Write("good.hex", HexFileText(0, {1, 2, 3}));
  dir.Write("notes.txt", "firmware notes\n");
  struct Case {
    const char* name;
    const char* file1;  // null: from the controller
    const char* file2;
    const char* to;
    std::string message;
  };
  // This is the text FileAccess gives for a missing file, passed on after the page's own first
  // line.
  const std::string missing = "cannot open missing.hex: No such file or directory";
  const Case cases[] = {
      {"file 1 missing", "missing.hex", "good.hex", "x40", "Cannot load file 1\n" + missing},
      {"file 2 missing", "good.hex", "missing.hex", "x40", "Cannot load file 2\n" + missing},
      {"file 2 missing after a read", nullptr, "missing.hex", "x40", "Cannot load file 2\n" + missing},
      {"file 2 not a HEX file", "good.hex", "notes.txt", "x40", "Cannot load file 2\nline 1: not a record"},
      {"empty range", "good.hex", "good.hex", "x0000",
       kRangeError + std::string("\nstart 0x0000 is not below end 0x0000 (addresses as x2000, 0x2000, 0X2000 or "
                                 "8192)")},
      // Once refused for want of memory for two buffers of 4 GiB; now only the files count.
      {"a folder for file 2, over the whole address space", "good.hex", ".", "xFFFFFFFF",
       "Cannot load file 2\ncannot open .: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.prompts.messages.clear();
    host.dialogs.titles.clear();
    host.dialogs.steps.push_back(Compare([&c](CCompareDlg& dialog) {
      // A null file1 leaves "from the controller" on, so file 1 comes from a read of the module.
      if (c.file1) {
        dialog.FromControllerCheck()->click();
        dialog.File1Edit()->setText(c.file1);
      }
      dialog.File2Edit()->setText(c.file2);
      dialog.ToEdit()->setText(c.to);
    }));
    Choose(*page, "Compare internal EEPROM");
    page->RunSelectedAction();
    // Each failure shows exactly one message, the Compare dialog is the only dialog, and the wait
    // cursor is down again.
    EXPECT_EQ(host.prompts.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(host.dialogs.titles, std::vector<std::string>{"Compare"});
    EXPECT_EQ(host.prompts.waitDepth, 0);
  }
}

// A read from the controller that fails leaves file 1 as it was: an older read compared
// with file 2 would be shown as the module's memory.
TEST_F(CardFlashNormalTest, NoCompareFollowsAFailedReadFromTheController) {
  dir.Write("same.hex", HexFileText(0, Bytes(eeprom.begin(), eeprom.begin() + 256)));
  dir.Write("read.hex", HexFileText(0, Bytes(eeprom.begin(), eeprom.begin() + 256)));  // an older read
  const std::string older = dir.Read("read.hex");
  host.prompts.answers = {true};  // replace read.hex
  host.dialogs.steps.push_back(Compare([](CCompareDlg& dialog) {
    dialog.DumpsCheck()->setChecked(false);
    dialog.File2Edit()->setText("same.hex");
  }));
  // Unplugging makes the read fail after the user has agreed to replace read.hex.
  module.Unplug();
  Choose(*page, "Compare internal EEPROM");
  page->RunSelectedAction();
  EXPECT_EQ(host.dialogs.titles, std::vector<std::string>{"Compare"}) << "no Results";
  // read.hex keeps its older contents: the failed read replaced nothing.
  EXPECT_EQ(dir.Read("read.hex"), older);
  EXPECT_EQ(host.prompts.waitDepth, 0);
}

TEST_F(CardFlashNormalTest, CancelInAnyDialogEndsTheActionSilently) {
  const Step cancelRange = Range(nullptr, nullptr, nullptr, QDialog::Rejected);
  const Step cancelCompare = [](QDialog&) { return int(QDialog::Rejected); };
  struct Case {
    const char* entry;
    std::vector<std::optional<std::string>> files;
    std::vector<Step> dialogs;
    std::vector<std::string> titles;
  };
  // Each case cancels at a different step: the file dialog (std::nullopt, no file chosen), the
  // range dialog, or the Compare dialog.
  const Case cases[] = {
      {"Write internal EEPROM", {std::nullopt}, {}, {}},
      {"Read internal EEPROM", {std::nullopt}, {}, {}},
      {"Read internal EEPROM", {"cancelled.hex"}, {cancelRange}, {"Read ..."}},
      {"Compare internal EEPROM", {}, {cancelCompare}, {"Compare"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    host.dialogs.titles.clear();
    host.prompts.fileDialogs.clear();
    for (const auto& f : c.files) host.prompts.files.push_back(f);
    for (const auto& s : c.dialogs) host.dialogs.steps.push_back(s);
    Choose(*page, c.entry);
    page->RunSelectedAction();
    // Exactly the queued file dialogs were opened, so nothing after the cancel asked for another.
    EXPECT_EQ(host.prompts.fileDialogs.size(), c.files.size());
    EXPECT_EQ(host.dialogs.titles, c.titles);
    EXPECT_TRUE(host.prompts.messages.empty());
    EXPECT_EQ(host.prompts.waitCursorShown, 0);
    EXPECT_TRUE(module.ReceivedReports().empty());
    EXPECT_FALSE(std::filesystem::exists("cancelled.hex"));
    EXPECT_FALSE(std::filesystem::exists("read.hex"));
  }
}

class CardFlashFlasherTest : public CardTest {
 protected:
  // The module starts in flasher mode, to match the page's SetMode(true).
  CardFlashFlasherTest() : CardTest(ModuleEmulator::Mode::Flasher) {}
  void SetUp() override {
    CardTest::SetUp();
    page = std::make_unique<CCardFlash>(host);
    page->SetMode(true);
  }
  std::unique_ptr<CCardFlash> page;
};

TEST_F(CardFlashFlasherTest, FirmwareWriteReadBackAndCompare) {
  const Bytes firmware = Pattern(0x100, 0x21);
  // 0x100 bytes at 0x2000, the start of the firmware range.
  dir.Write("firmware.hex", HexFileText(0x2000, firmware));
  host.prompts.files.push_back("firmware.hex");
  Choose(*page, "Write firmware (0x2000-0x5FFF)");
  page->RunSelectedAction();
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Flash, 0x2000, 0x100), firmware);

  std::pair<std::string, std::string> shown;
  host.prompts.files.push_back("back.hex");
  // The default start x2000 is kept, and the read ends at x2100.
  host.dialogs.steps.push_back(Range(&shown, nullptr, "x2100"));
  Choose(*page, "Read flash");
  page->RunSelectedAction();
  EXPECT_EQ(shown, std::make_pair(std::string("x2000"), std::string("x6000")));
  // Loaded from 0, the file has no data below 0x2000, so those addresses read as 0xFF.
  Bytes expected(0x2100, 0xFF);
  std::copy(firmware.begin(), firmware.end(), expected.begin() + 0x2000);
  EXPECT_EQ(Load("back.hex", 0x2100), expected);

  std::string result;
  host.dialogs.steps.push_back(Compare([](CCompareDlg& dialog) {
    EXPECT_EQ(dialog.FromEdit()->text(), "x2000");
    EXPECT_EQ(dialog.ToEdit()->text(), "x6000");
    // The defaults are the firmware range; narrowing it to x2100 covers just the written bytes.
    dialog.ToEdit()->setText("x2100");
    dialog.File2Edit()->setText("firmware.hex");
  }));
  host.dialogs.steps.push_back(Result(&result));
  Choose(*page, "Compare flash");
  page->RunSelectedAction();
  EXPECT_EQ(result, "The two files are identical!");
  EXPECT_TRUE(host.prompts.messages.empty());
  // Both dumps cover every address from 0, 0x108 lines of 32 bytes.
  const std::string dump = dir.Read("f2.txt");
  EXPECT_EQ(dump.substr(0, 14), "firmware.hex\r\n");
  // The header gives two line ends, and 0x108 lines are joined by 0x107 more with none after the
  // last, which makes 0x108 + 1.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 0x108 + 1);
}

// The range typed is the range compared; what either file holds outside it is said, and
// the files are not called identical.
TEST_F(CardFlashFlasherTest, CompareSaysWhatLiesOutsideTheRange) {
  dir.Write("a.hex", HexFileText(0x9000, {0x11}));
  dir.Write("b.hex", HexFileText(0x9000, {0x22}));
  std::string result;
  host.dialogs.steps.push_back(Compare([](CCompareDlg& dialog) {
    dialog.FromControllerCheck()->click();
    dialog.DumpsCheck()->setChecked(false);
    dialog.File1Edit()->setText("a.hex");
    dialog.File2Edit()->setText("b.hex");
    // Both files differ only at 0x9000, beyond x2000..x8000, so no difference is listed and only
    // the notice remains.
    dialog.ToEdit()->setText("x8000");
  }));
  host.dialogs.steps.push_back(Result(&result));
  Choose(*page, "Compare flash");
  page->RunSelectedAction();
  EXPECT_EQ(result,
            "Not compared: data at 0x9000 lies outside the compared range x2000\u2013x8000\r\n");
}

TEST_F(CardFlashFlasherTest, EraseUsesTheRangeAsTyped) {
  std::pair<std::string, std::string> shown;
  host.dialogs.steps.push_back(Range(&shown, nullptr, nullptr));
  Choose(*page, "Erase flash");
  page->RunSelectedAction();
  EXPECT_EQ(shown, std::make_pair(std::string("x2000"), std::string("x6000")));
  // The default range x2000..x6000 is 0x4000 bytes, all erased to 0xFF.
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Flash, 0x2000, 0x4000), Bytes(0x4000, 0xFF));
  EXPECT_EQ(host.prompts.waitDepth, 0);

  // A reversed range is refused with both ends, before the module is asked.
  module.WriteMemory(ModuleEmulator::Memory::Flash, 0x2000, {0x12});
  module.ClearReceivedReports();
  host.dialogs.steps.push_back(Range(nullptr, "x5FFF", "0X2000"));
  page->RunSelectedAction();
  EXPECT_EQ(host.prompts.messages,
            std::vector<std::string>{kRangeError + std::string("\nstart 0x5FFF is not below end 0x2000 (addresses as "
                                                               "x2000, 0x2000, 0X2000 or 8192)")});
  // The byte written before the refused erase is still there.
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Flash, 0x2000, 1), Bytes{0x12});

  // Cancel erases nothing.
  host.dialogs.steps.push_back(Range(nullptr, nullptr, nullptr, QDialog::Rejected));
  // Erase flash is still selected, so the same action runs again.
  page->RunSelectedAction();
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Flash, 0x2000, 1), Bytes{0x12});
  EXPECT_TRUE(module.ReceivedReports().empty());
}

namespace {

// Ranges are checked against the memory before anything is sent; an erase that reaches
// beyond its range to whole blocks asks first.
TEST_F(CardFlashFlasherTest, RangesOutsideTheMemoryAreRefusedAndWholeBlocksAreAskedFor) {
  // 0x80 bytes of 0x12 fill two 64-byte blocks, 0x2000 to 0x207F.
  module.WriteMemory(ModuleEmulator::Memory::Flash, 0x2000, Bytes(0x80, 0x12));
  module.ClearReceivedReports();
  host.dialogs.steps.push_back(Range(nullptr, "x0000", "x2040"));
  Choose(*page, "Erase flash");
  page->RunSelectedAction();
  host.prompts.files.push_back("x.hex");
  host.dialogs.steps.push_back(Range(nullptr, "x2000", "x9000"));
  Choose(*page, "Read flash");
  page->RunSelectedAction();
  // The erase reaches below 0x2000 into the boot loader's area, and the read goes past 0x7FFF.
  // Both are refused with the last address inclusive (x2040 shows as 0x203F), and nothing is sent
  // or written.
  EXPECT_EQ(host.prompts.messages,
            (std::vector<std::string>{
                "ERROR: Erasing flash - Invalid range\nthe range 0x0000\u20130x203F reaches into the boot loader's area "
                "(0x0000\u20130x1FFF), which is never erased\nNothing was sent to the module.",
                "ERROR: Memory read - Invalid range\nthe range 0x2000\u20130x8FFF reaches beyond the flash (0x0000\u20130x7FFF)\n"
                "Nothing was sent to the module."}));
  EXPECT_TRUE(module.ReceivedReports().empty());
  EXPECT_FALSE(std::filesystem::exists("x.hex"));

  // x2001..x2002 is the single byte 0x2001, inside the block 0x2000 to 0x203F, so the question
  // names the whole block.
  const std::string question =
      "The range 0x2001\u20130x2001 erases 0x2000\u20130x203F: flash is erased in 64-byte blocks.\nErase these whole blocks?";
  for (bool yes : {false, true}) {
    host.prompts.messages.clear();
    host.prompts.answers.push_back(yes);
    host.dialogs.steps.push_back(Range(nullptr, "x2001", "x2002"));
    Choose(*page, "Erase flash");
    page->RunSelectedAction();
    ASSERT_FALSE(host.prompts.questions.empty());
    EXPECT_EQ(host.prompts.questions.back(), question);
    // No leaves the block's 0x12 bytes; Yes erases all 64 of them to 0xFF.
    EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Flash, 0x2000, 64), Bytes(64, yes ? 0xFF : 0x12));
  }
  // The next block, 0x2040 to 0x207F, is untouched either way.
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Flash, 0x2040, 64), Bytes(64, 0x12));
}

}  // namespace
