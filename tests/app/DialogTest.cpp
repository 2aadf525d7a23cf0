#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "app/CAboutDlg.h"
#include "app/CCompareDlg.h"
#include "app/CCompareResult.h"
#include "app/CReadMinMax.h"
#include "tests/common/Mnemonics.h"
#include "tests/common/ScriptedPrompter.h"

TEST(DialogCompareTest, StartsWithFileOneFromTheController) {
  ScriptedPrompter prompts;
  CCompareDlg dialog(prompts);
  EXPECT_EQ(dialog.windowTitle(), "Compare");
  EXPECT_EQ(dialog.FromEdit()->text(), "x2000");
  EXPECT_EQ(dialog.ToEdit()->text(), "x6000");
  EXPECT_EQ(dialog.File1Edit()->text(), "read.hex");
  EXPECT_EQ(dialog.File2Edit()->text(), "");
  EXPECT_TRUE(dialog.FromControllerCheck()->isChecked());
  EXPECT_TRUE(dialog.DumpsCheck()->isChecked());
  // While "from controller" is ticked, file 1 is fixed at read.hex and neither it nor its browse
  // button can be changed.
  EXPECT_FALSE(dialog.File1Edit()->isEnabled());
  EXPECT_FALSE(dialog.Browse1Button()->isEnabled());
  EXPECT_TRUE(dialog.File2Edit()->isEnabled());
  EXPECT_TRUE(dialog.Browse2Button()->isEnabled());
}

TEST(DialogCompareTest, FromControllerTogglesFileOne) {
  ScriptedPrompter prompts;
  CCompareDlg dialog(prompts);
  dialog.ToEdit()->setText("x100");

  // Unticking clears file 1 and makes it editable and browsable.
  dialog.FromControllerCheck()->click();
  EXPECT_EQ(dialog.File1Edit()->text(), "");
  EXPECT_TRUE(dialog.File1Edit()->isEnabled());
  EXPECT_TRUE(dialog.Browse1Button()->isEnabled());

  dialog.File1Edit()->setText("mine.hex");
  // Ticking again puts read.hex back, discarding mine.hex.
  dialog.FromControllerCheck()->click();
  EXPECT_EQ(dialog.File1Edit()->text(), "read.hex");
  EXPECT_FALSE(dialog.File1Edit()->isEnabled());
  EXPECT_FALSE(dialog.Browse1Button()->isEnabled());
  // Whatever else was typed stays.
  EXPECT_EQ(dialog.ToEdit()->text(), "x100");
}

TEST(DialogCompareTest, BrowsingKeepsWhatWasTyped) {
  struct Case {
    const char* name;
    bool file1;
    std::optional<std::string> chosen;
    const char* expected1;
    const char* expected2;
  };
  // A nullopt answer is a cancelled chooser and leaves the edit as typed; file 1 expects "" in
  // cancelled cases because unticking cleared it.
  const Case cases[] = {
      {"file 2 chosen", false, "/data/new.hex", "", "/data/new.hex"},
      {"file 2 cancelled", false, std::nullopt, "", "typed2.hex"},
      {"file 1 chosen", true, "/data/one.hex", "/data/one.hex", "typed2.hex"},
      {"file 1 cancelled", true, std::nullopt, "", "typed2.hex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompter prompts;
    // One queued answer per case, as each case browses exactly once.
    prompts.files.push_back(c.chosen);
    CCompareDlg dialog(prompts);
    dialog.FromControllerCheck()->click();  // file 1 browsable
    dialog.File2Edit()->setText("typed2.hex");
    dialog.FromEdit()->setText("x10");
    dialog.ToEdit()->setText("x100");
    dialog.DumpsCheck()->setChecked(false);

    (c.file1 ? dialog.Browse1Button() : dialog.Browse2Button())->click();

    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    // Records the filter string and default extension the dialog passed to the chooser.
    EXPECT_EQ(prompts.fileDialogs[0], std::make_pair(std::string("Hex files (*.hex)|*.hex|"), std::string("*.hex")));
    EXPECT_EQ(dialog.File1Edit()->text().toStdString(), c.expected1);
    EXPECT_EQ(dialog.File2Edit()->text().toStdString(), c.expected2);
    EXPECT_EQ(dialog.FromEdit()->text(), "x10");
    EXPECT_EQ(dialog.ToEdit()->text(), "x100");
    EXPECT_FALSE(dialog.DumpsCheck()->isChecked());
    // The earlier click unticked it; browsing must not tick it again.
    EXPECT_FALSE(dialog.FromControllerCheck()->isChecked());
  }
}

TEST(DialogCompareTest, FieldsMoveOnlyWhenTaken) {
  ScriptedPrompter prompts;
  CCompareDlg dialog(prompts);
  dialog.fromText = "x0000";
  dialog.toText = "x00FF";
  dialog.ShowFields();
  EXPECT_EQ(dialog.FromEdit()->text(), "x0000");
  dialog.ToEdit()->setText("x40");
  dialog.DumpsCheck()->setChecked(false);
  // Editing a control leaves toText alone until TakeFields.
  EXPECT_EQ(dialog.toText, "x00FF");
  dialog.TakeFields();
  EXPECT_EQ(dialog.toText, "x40");
  // writeDumps and fromController are compared as 0 and 1.
  EXPECT_EQ(dialog.writeDumps, 0);
  EXPECT_EQ(dialog.fromController, 1);
  EXPECT_EQ(dialog.file1Name, "read.hex");
}

TEST(DialogReadMinMaxTest, RangeFieldsRoundTrip) {
  CReadMinMax dialog;
  EXPECT_EQ(dialog.windowTitle(), "Read ...");
  dialog.fromText = "x2000";
  dialog.toText = "x5FFF";
  dialog.ShowFields();
  EXPECT_EQ(dialog.FromEdit()->text(), "x2000");
  EXPECT_EQ(dialog.ToEdit()->text(), "x5FFF");
  // A decimal "8192" is taken exactly as typed, with no change to the x form.
  dialog.FromEdit()->setText("8192");
  dialog.TakeFields();
  EXPECT_EQ(dialog.fromText, "8192");
  EXPECT_EQ(dialog.toText, "x5FFF");
}

TEST(DialogCompareResultTest, ShowsOneLinePerDifferenceAndScrolls) {
  CCompareResult dialog;
  EXPECT_EQ(dialog.windowTitle(), "Results");
  std::string text;
  // Fifteen difference lines, their last address digit cycling 0 to 9, followed by the two closing
  // lines.
  for (int i = 0; i < 15; ++i) text += "[0000001" + std::to_string(i % 10) + "] AA != BB\r\n";
  text += "More than 15 differences found\r\nComparing stopped!\n";
  dialog.resultText = text;
  dialog.ShowFields();
  // At 200 by 150, the lines overflow both ways, so both scroll bars get a range above zero.
  dialog.resize(200, 150);
  dialog.show();
  EXPECT_EQ(dialog.TextBox()->document()->blockCount(), 18);  // 17 lines and the empty one after
  EXPECT_GT(dialog.TextBox()->verticalScrollBar()->maximum(), 0);
  EXPECT_GT(dialog.TextBox()->horizontalScrollBar()->maximum(), 0);

  // No buttons: Enter in the text closes it.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(dialog.TextBox(), &enter);
  EXPECT_FALSE(dialog.isVisible());
}

// The flash page's dialogs: a letter once per dialog, every labelled letter leads to its
// control (file 1 too, once it can be typed in), and Escape closes each as Cancel does.
TEST(DialogKeysTest, MnemonicsAreUniqueAndEscapeCloses) {
  ScriptedPrompter prompts;
  // Each maker builds a fresh dialog; Compare's file 1 edit is enabled so its label's letter has a
  // control to move to.
  const std::vector<std::function<std::unique_ptr<QDialog>()>> makers = {
      [&prompts] {
        auto dialog = std::make_unique<CCompareDlg>(prompts);
        dialog->File1Edit()->setEnabled(true);
        return dialog;
      },
      [] { return std::make_unique<CReadMinMax>(); },
      [] { return std::make_unique<CCompareResult>(); },
  };
  for (const auto& make : makers) ExpectMnemonicsAndEscape(*make());
}

namespace {

// A file of the source tree with its lines joined, as a reader takes them.
std::string SourceText(const char* name) {
  // Reading word by word turns every run of spaces and line breaks into one space, so a phrase
  // wrapped across lines still matches; a missing file yields an empty string and the asserts
  // below fail.
  std::ifstream in(std::filesystem::path(VORLIX_SOURCE_DIR) / name);
  std::string text;
  for (std::string word; in >> word;) text += (text.empty() ? "" : " ") + word;
  return text;
}

}  // namespace

// What a problem report needs, in the About box beside its own line: the Qt the program runs
// on and was built with, the licence as the package states it (none chosen yet), and the
// README's selftest to send; no web or mail address, since the project has none. The texts
// can be selected and copied.
TEST(DialogAboutTest, SaysTheQtVersionsTheLicenceAndWhatToSendWithAProblem) {
  const char* const command = "vorlix4x20-cli selftest --keys --trace-file selftest.txt";
  const char* const noLicence = "has not been chosen yet";
  // These asserts fail on the source files themselves, so a changed README or licence points at
  // those files rather than at the dialog.
  ASSERT_NE(SourceText("README.md").find(command), std::string::npos)
      << "the README's advice changed";
  ASSERT_NE(SourceText("packaging/copyright").find(noLicence), std::string::npos)
      << "a licence was chosen";

  CAboutDlg about;
  QStringList texts;
  for (QLabel* label : about.findChildren<QLabel*>()) {
    // Labels without text are neither collected nor checked for selectability.
    if (label->text().isEmpty()) continue;
    texts << label->text();
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse)
        << label->text().toStdString();
  }
  EXPECT_TRUE(texts.contains("Vorlix4x20 Version 1.0"));
  const std::string all = texts.join('\n').toStdString();
  // qVersion is the Qt the program runs on and QT_VERSION_STR the one it was built with; both must
  // appear.
  EXPECT_NE(all.find(std::string("Qt ") + qVersion()), std::string::npos) << all;
  EXPECT_NE(all.find(std::string("built with Qt ") + QT_VERSION_STR), std::string::npos) << all;
  EXPECT_NE(all.find(noLicence), std::string::npos) << all;
  EXPECT_NE(all.find(command), std::string::npos) << all;
  EXPECT_NE(all.find("selftest.txt to whoever supplied this program"), std::string::npos) << all;
  for (const char* address : {"http", "www.", "@"})
    EXPECT_EQ(all.find(address), std::string::npos) << address;
}
