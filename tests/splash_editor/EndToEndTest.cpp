/*
 * Drives the splash editor against an emulated module through the fixture: dialogs and prompts are
 * scripted in host.dialogs and host.prompter, buttons are clicked, and results are read back from
 * the list, the status line, the module's stored image and files in a temporary folder. Each
 * scripted queue is consumed in order by the clicks that follow, so its steps must be set before
 * the click that needs them. The tests cover the upload and download round trip, the text export
 * and import, the start report, the display-on offer, exports and their replace question, the byte
 * budget and the failures that write nothing.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <chrono>
#include <filesystem>
#include <thread>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevices.h"
#include "protocol/HIDVorlix4x20.h"
#include "splash/SplashRecords.h"
#include "splash/SplashSourceReader.h"
#include "splash_editor/CPopupBrightnessAutofade.h"
#include "splash_editor/CPopupCommand.h"
#include "splash_editor/CPopupContrast.h"
#include "splash_editor/CPopupFont.h"
#include "splash_editor/CPopupLed.h"
#include "splash_editor/CPopupRepeat.h"
#include "splash_editor/CPopupText.h"
#include "support/ManualClock.h"
#include "tests/splash/SplashTestItems.h"
#include "tests/splash_editor/ModuleEditorFixture.h"

namespace {

TEST_F(SplashEndToEndTest, AListBuiltInTheEditorComesBackFromTheModule) {
  // The steps come in chooser-and-editor pairs, consumed one pair by each of the six append clicks
  // below, so their order is the order in which the rows are built.
  host.dialogs.steps = {
      Choose(Contrast), Accept<CPopupContrast>([](CPopupContrast& d) { d.slider->setValue(200); }),
      Choose(Text), Accept<CPopupText>([](CPopupText& d) {
        d.rowBox->setText("3");
        d.columnBox->setText("5");
        d.textBox->setText("Hi \\1\\\\");
      }),
      Choose(BrightnessAutofade), Accept<CPopupBrightnessAutofade>([](CPopupBrightnessAutofade& d) {
        // Only the step count is set: the fade runs from its default start to its default end, and
        // it yields a level row and a timer row per value, not a single row.
        d.stepsBox->setText("2");
      }),
      Choose(Command), Accept<CPopupCommand>([](CPopupCommand& d) {
        d.boxes[CPopupCommand::ClearDisplay]->click();
        d.boxes[CPopupCommand::CursorOn]->click();
      }),
      Choose(Led), Accept<CPopupLed>([](CPopupLed& d) { d.ledButtons[4]->click(); }),
      Choose(Font), Accept<CPopupFont>([](CPopupFont& d) {
        d.pixelButtons[7][4]->click();
        d.characterList->setCurrentIndex(1);
      }),
  };
  // The empty queue afterwards shows that every scripted dialog was opened and consumed by these
  // clicks.
  for (int i = 0; i < 6; ++i) editor->appendButton->click();
  ASSERT_TRUE(host.dialogs.steps.empty());
  // The repeat block is built around the selected rows 2 and 3; its count dialog is scripted just
  // before the click that opens it.
  Select({2, 3});
  host.dialogs.steps = {Accept<CPopupRepeat>([](CPopupRepeat& d) { d.countBox->setText("2"); })};
  editor->addCycleButton->click();
  const std::vector<SplashItem> built = Items();
  const std::vector<std::string> shown = Texts();
  // 13 rows: contrast, text, three fade levels each with its timer (six rows), command, LED and
  // font make 11, and adding the cycle brings the total to 13.
  ASSERT_EQ(built.size(), 13u);

  // The size check below only shows that something was stored; whether the content is right is
  // checked by the download further down.
  editor->uploadButton->click();
  EXPECT_EQ(host.prompter.messages, std::vector<std::string>{"Splash uploaded successfully!"});
  EXPECT_EQ(editor->StatusLine()->text(), "Splash uploaded successfully!");
  EXPECT_GT(module.StoredSplashSize(), 0);

  // Clean asks first; the scripted yes lets it empty the list, so the rows that come back below
  // can only come from the module.
  host.prompter.answers = {true};
  editor->cleanButton->click();
  ASSERT_EQ(List().RowCount(), 0);

  // Download rebuilds the list from the module's stored image, so matching both the records and
  // the row captions shows the encoding lost nothing.
  editor->downloadButton->click();
  EXPECT_EQ(editor->StatusLine()->text(), "Splash downloaded!");
  EXPECT_EQ(Items(), built);
  EXPECT_EQ(Texts(), shown);
  // The prompter's wait nesting is back to zero, so each wait the transfers opened was closed
  // again.
  EXPECT_EQ(host.prompter.waitDepth, 0);
}

// The text form: what the window exports compiles back to the same list, and the import
// reads it back.
TEST_F(SplashEndToEndTest, TheListExportedAsTextComesBackThroughTheImport) {
  // The text and timer sit between CycleStart and CycleStop, so the script must carry a repeat
  // block as well as plain items.
  Fill({MakeLevel(Contrast, 40), splash_test::Simple(CycleStart, 3), MakeText(1, 2, "Hello \\1"),
        MakeTimer(5), splash_test::Simple(CycleStop), MakeLed(0x81), MakeCommand({0x01, 0x0C})});
  const std::vector<SplashItem> built = Items();
  host.prompter.files = {dir.File("boot.splash")};
  editor->exportHexButton->click();
  // The file is compiled by the source reader on its own, so the comparison checks what was
  // written, not the editor's memory.
  const SplashSourceReader::Result read = SplashSourceReader::Read(dir.Read("boot.splash"));
  ASSERT_TRUE(read.ok) << read.Message("boot.splash");
  EXPECT_EQ(read.items, built);
  // The status line holds a first line before the export line, hence the search for a newline
  // before "Exported to ".
  EXPECT_NE(editor->StatusLine()->text().toStdString().find("\nExported to "), std::string::npos);

  host.prompter.answers = {true};
  editor->cleanButton->click();
  ASSERT_EQ(List().RowCount(), 0);
  // The file queue is refilled because the export consumed its entry.
  host.prompter.files = {dir.File("boot.splash")};
  editor->importButton->click();
  EXPECT_EQ(Items(), built);
}

TEST_F(SplashEndToEndTest, StartSplashSendsTheStartReport) {
  module.ClearReceivedReports();
  editor->startSplashButton->click();
  auto reports = module.ReceivedReports();
  ASSERT_FALSE(reports.empty());
  // Only the first two bytes of the last report the module received are checked.
  EXPECT_EQ(reports.back().second[0], 0xC1);
  EXPECT_EQ(reports.back().second[1], 0xFF);
  EXPECT_EQ(editor->StatusLine()->text(), "---");
}

// The module plays the initialisation of the image, which leaves the display off: a splash
// of text shows nothing on it until the upload's offer to switch the display on is taken.
TEST_F(SplashEndToEndTest, TheUploadsOfferToSwitchTheDisplayOnMakesTheTextVisible) {
  Fill({MakeText(1, 0, "visible"), MakeTimer(50)});
  const struct {
    Prompter::Answer answer;
    bool displayOn;
    size_t rows;
  } cases[] = {{Prompter::Answer::No, false, 2}, {Prompter::Answer::Yes, true, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.displayOn);
    host.prompter.choices = {c.answer};
    // Cleared so that the size check below counts only this upload's question.
    host.prompter.questions.clear();
    editor->uploadButton->click();
    EXPECT_EQ(host.prompter.questions.size(), 1u);
    EXPECT_EQ(editor->StatusLine()->text(), "Splash uploaded successfully!");
    EXPECT_EQ(Items().size(), c.rows);
    editor->startSplashButton->click();
    clock.Advance(std::chrono::seconds(3));  // past the initialisation's wait of 2 s
    // The text reaches the module's second row in both passes; only DisplayOn differs, which is
    // what decides whether it can be seen.
    EXPECT_EQ(module.DisplayRows()[1].substr(0, 7), "visible");
    EXPECT_EQ(module.DisplayOn(), c.displayOn);
  }
  EXPECT_EQ(Items()[0], MakeCommand({0x0C})) << "the command comes first";
}

// The exports ask where, hold what an upload sends (the upload's working files are the
// reference), and replace a file only when the user says so.
TEST_F(SplashEndToEndTest, ExportsAskWhereAndHoldWhatAnUploadSends) {
  // Uploads write their working files into this folder, and those files are the reference each
  // export is compared with.
  host.workFolder = dir.File("work");
  std::filesystem::create_directory(host.workFolder);
  Fill({MakeLevel(Contrast, 40), MakeText(1, 2, "Hello"), MakeTimer(5), MakeLed(0x81)});
  editor->uploadButton->click();
  ASSERT_EQ(host.prompter.messages, std::vector<std::string>{"Splash uploaded successfully!"});
  std::filesystem::create_directory(dir.File("out"));
  struct Case {
    const char* name;
    QPushButton* button;
    const char* filter;
    const char* offered;
    const char* reference;  // the upload's working file
  };
  const Case cases[] = {
      {"header", editor->exportHeaderButton, "C header files (*.h)|*.h|", "SplashContent.h",
       "SplashContent.h"},
      {"hex", editor->exportHexButton,
       "Hex files (*.hex)|*.hex|Splash scripts (*.splash)|*.splash|", "splash.hex",
       "splash_write.hex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The chosen path uses the file name the dialog offers, inside the out folder.
    const std::string target = (dir.Path() / "out" / c.offered).string();
    host.prompter.fileDialogs.clear();
    host.prompter.questions.clear();
    host.prompter.files = {target};
    c.button->click();
    ASSERT_EQ(host.prompter.fileDialogs.size(), 1u);
    // The file dialog must have been given exactly this filter string and this offered name.
    EXPECT_EQ(host.prompter.fileDialogs[0],
              (std::pair<std::string, std::string>{c.filter, c.offered}));
    EXPECT_TRUE(host.prompter.questions.empty()) << "a new file asks nothing";
    EXPECT_EQ(dir.Read(std::string("out/") + c.offered),
              dir.Read(std::string("work/") + c.reference));
    // The usage counts the image; the header's SplashSize, the content alone, is named so.
    int32_t placed = 36;  // an empty list's image, then the items
    for (const SplashItem& item : Items()) placed += SplashRecords::EncodedSize(item);
    std::string expected =
        "Splash uses " + std::to_string(placed) + " from 960 bytes\nExported to " + target;
    if (std::string(c.name) == "header") {
      // Three bytes less than the usage: the 2-byte length and the 1-byte end marker named in the
      // message.
      expected += " (SplashSize " + std::to_string(placed - 3) +
                  ": the image less its 2-byte length and end marker)";
      EXPECT_NE(dir.Read(std::string("out/") + c.offered)
                    .find("SplashSize   = " + std::to_string(placed - 3) + ";"),
                std::string::npos);
    }
    EXPECT_EQ(editor->StatusLine()->text().toStdString(), expected);

    // The same file again: the dialog asks, and No leaves the file as it was.
    dir.Write(std::string("out/") + c.offered, "mine");
    host.prompter.files = {target};
    host.prompter.answers = {false};
    c.button->click();
    EXPECT_EQ(host.prompter.questions,
              std::vector<std::string>{ScriptedPrompter::ReplaceQuestion(target)});
    EXPECT_EQ(dir.Read(std::string("out/") + c.offered), "mine");
    host.prompter.files = {target};
    // A yes replaces the file, which then matches the working file again.
    host.prompter.answers = {true};
    c.button->click();
    EXPECT_EQ(dir.Read(std::string("out/") + c.offered),
              dir.Read(std::string("work/") + c.reference));
  }
}

// The budget is one rule: an image must be smaller than it. A list of 959 bytes is
// uploaded; one of 960 is refused, its end marker being the byte too many.
TEST_F(SplashEndToEndTest, AnUploadMustBeSmallerThanTheBudget) {
  for (const int32_t size : {959, 960}) {
    SCOPED_TRACE(size);
    // Each pass starts from an empty list; the scripted yes answers the clean question.
    host.prompter.answers = {true};
    editor->cleanButton->click();
    host.prompter.messages.clear();
    // The helper builds a list whose encoded image has exactly the requested size.
    Fill(splash_test::ItemsOfImageSize(size));
    editor->uploadButton->click();
    if (size < 960) {
      EXPECT_EQ(host.prompter.messages, std::vector<std::string>{"Splash uploaded successfully!"});
      // Stored size is the image less 3, so the 959 pass leaves 956.
      EXPECT_EQ(module.StoredSplashSize(), size - 3);
    } else {
      EXPECT_EQ(host.prompter.messages, std::vector<std::string>{"Splash data too long!"});
      // For the 960 list the usage reads 959, one short of the image size, and the refusal is
      // blamed on the end marker that does not fit.
      EXPECT_EQ(editor->StatusLine()->text().toStdString(),
                "ERROR: Splash uses 959 from 960 bytes\nThe end marker does not fit: nothing was "
                "uploaded.");
      // 956 is what the 959 pass stored, so a refused upload leaves the module's earlier image in
      // place.
      EXPECT_EQ(module.StoredSplashSize(), 956) << "the earlier image stays";
    }
  }
}

TEST_F(SplashEndToEndTest, AListTooLongForTheModuleIsNotExported) {
  // 120 rows of 20 characters are 2400 characters of text alone, far more than the 960 bytes the
  // budget test uses.
  std::vector<SplashItem> items(120, MakeText(0, 0, "twenty characters!!!"));
  Fill(items);
  for (QPushButton* button : {editor->exportHeaderButton, editor->exportHexButton}) {
    const std::string target = dir.File("long.out");
    host.prompter.files = {target};
    button->click();
    // Each export is refused before any file is created.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(host.prompter.messages.back(), "Splash data too long!");
    EXPECT_TRUE(editor->StatusLine()->text().contains("Nothing was exported"))
        << editor->StatusLine()->text().toStdString();
  }
}

// A file that cannot be written is said to be so, not reported as exported.
TEST_F(SplashEndToEndTest, AnExportThatCannotBeWrittenSaysSo) {
  Fill({MakeLed(1)});
  for (QPushButton* button : {editor->exportHeaderButton, editor->exportHexButton}) {
    // The folder does not exist, so opening the file for writing fails.
    const std::string target = dir.File("missing-folder/out");
    host.prompter.messages.clear();
    host.prompter.files = {target};
    button->click();
    ASSERT_EQ(host.prompter.messages.size(), 1u);
    // rfind with position 0 tests only whether the message starts with this text.
    EXPECT_EQ(host.prompter.messages[0].rfind("ERROR: Could not export the splash!", 0), 0u)
        << host.prompter.messages[0];
    EXPECT_FALSE(editor->StatusLine()->text().contains("Exported"))
        << editor->StatusLine()->text().toStdString();
    // The failed export leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

}  // namespace

// Without a module there is no budget to encode for: nothing is asked or written.
TEST_F(EditorTest, ExportsWithoutAModuleSaySoAndAskNothing) {
  // This fixture has no module, so the exports lack the budget they encode for.
  Fill({MakeLed(1)});
  for (QPushButton* button : {editor->exportHeaderButton, editor->exportHexButton}) {
    host.prompter.messages.clear();
    button->click();
    // No file dialog is opened, so there is nothing for the user to choose.
    EXPECT_TRUE(host.prompter.fileDialogs.empty());
    ASSERT_EQ(host.prompter.messages.size(), 1u);
    // find equal to 0 means the message starts with this text.
    EXPECT_TRUE(host.prompter.messages[0].find("Connect the module first") == 0)
        << host.prompter.messages[0];
  }
}
