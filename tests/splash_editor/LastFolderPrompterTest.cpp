/*
 * Tests LastFolderPrompter, which wraps another prompter and chooses the initial path of its file
 * dialogs. It starts in the data folder, then in the folder of the last file the user picked, and
 * keeps that folder in QSettings so a later run starts there too. The fixture clears that setting
 * before and after each test, and the ScriptedPrompter it wraps records each file dialog with the
 * initial name it was given. FolderText::Short is checked for shortening the home folder to a
 * tilde.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QSettings>
#include <filesystem>

#include "splash_editor/FolderText.h"
#include "splash_editor/LastFolderPrompter.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TempDir.h"

namespace {

class LastFolderPrompterTest : public ::testing::Test {
 protected:
  LastFolderPrompterTest() {
    // Clearing the key first stops a folder left by an earlier run from changing where the first
    // dialog starts.
    QSettings().remove(LastFolderPrompter::kSettingsKey);
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(elsewhere);
  }
  ~LastFolderPrompterTest() override { QSettings().remove(LastFolderPrompter::kSettingsKey); }

  // A prompter as one run of the window makes it.
  LastFolderPrompter Run() {
    // Each call builds a new prompter over the same inner prompter and data folder, like a new
    // start of the window; anything one run learns reaches the next only through QSettings.
    return LastFolderPrompter(inner, [this] { return data.string(); });
  }
  // The second element of the last recorded file dialog is the initial name passed on; this needs
  // at least one dialog to have been recorded.
  std::string LastInitialName() const { return inner.fileDialogs.back().second; }

  TempDir dir;
  // Members initialise in declaration order, so dir exists before these paths are built from it.
  std::filesystem::path data = dir.Path() / "data";
  std::filesystem::path elsewhere = dir.Path() / "exports";
  ScriptedPrompter inner;
};

TEST_F(LastFolderPrompterTest, StartsInTheDataFolderThenWhereTheUserLastChose) {
  LastFolderPrompter prompts = Run();
  // File answers are used in order: the first dialog is cancelled, the second returns a file in
  // the other folder.
  inner.files = {std::nullopt, (elsewhere / "mine.h").string()};
  EXPECT_FALSE(prompts.SaveFile("C header files (*.h)|*.h|", "SplashContent.h"));
  EXPECT_EQ(LastInitialName(), (data / "SplashContent.h").string()) << "the data folder at first";
  EXPECT_EQ(prompts.StartFolder(), data.string()) << "a cancelled dialog remembers nothing";

  EXPECT_EQ(prompts.SaveFile("C header files (*.h)|*.h|", "SplashContent.h"),
            (elsewhere / "mine.h").string());
  prompts.OpenFile("Hex files (*.hex)|*.hex|", "*.hex");
  EXPECT_EQ(LastInitialName(), (elsewhere / "*.hex").string()) << "opening starts there too";

  // The next run starts there as well.
  LastFolderPrompter nextRun = Run();
  nextRun.SaveFile("Hex files (*.hex)|*.hex|", "read.hex");
  EXPECT_EQ(LastInitialName(), (elsewhere / "read.hex").string());
}

TEST_F(LastFolderPrompterTest, AGoneFolderOrANameWithItsOwnFolderIsNotUsed) {
  LastFolderPrompter prompts = Run();
  inner.files = {(elsewhere / "a.hex").string()};
  prompts.OpenFile("Hex files (*.hex)|*.hex|", "*.hex");
  // With the remembered folder removed, the next dialog falls back to the data folder rather than
  // proposing a path that no longer exists.
  std::filesystem::remove_all(elsewhere);
  prompts.SaveFile("Hex files (*.hex)|*.hex|", "read.hex");
  EXPECT_EQ(LastInitialName(), (data / "read.hex").string()) << "the remembered folder is gone";

  // A name that already carries its own folder is passed on unchanged, whatever folder is
  // remembered.
  prompts.SaveFile("Hex files (*.hex)|*.hex|", "/somewhere/given.hex");
  EXPECT_EQ(LastInitialName(), "/somewhere/given.hex");
}

TEST_F(LastFolderPrompterTest, OtherPromptsPassThrough) {
  LastFolderPrompter prompts = Run();
  // One scripted answer per question kind: the bool answers AskOkCancel, the choice answers
  // AskYesNoCancel.
  inner.answers = {false};
  inner.choices = {Prompter::Answer::Cancel};
  prompts.Message("note");
  EXPECT_FALSE(prompts.AskOkCancel("sure?"));
  EXPECT_EQ(prompts.AskYesNoCancel("change?"), Prompter::Answer::Cancel);
  prompts.SetWaitCursor(true);
  EXPECT_EQ(inner.messages, std::vector<std::string>{"note"});
  EXPECT_EQ(inner.questions, (std::vector<std::string>{"sure?", "change?"}));
  // A depth of 1 shows that the single SetWaitCursor(true) reached the inner prompter.
  EXPECT_EQ(inner.waitDepth, 1);
}

TEST(FolderTextTest, TheHomeFolderIsShortened) {
  const std::string home = QDir::homePath().toStdString();
  struct Case {
    std::string path;
    std::string shown;
  };
  // The sibling case rules out a plain prefix match: home + "x" starts like home but lies outside
  // it; a trailing slash is dropped.
  const Case cases[] = {{home + "/.local/share/vorlix4x20", "~/.local/share/vorlix4x20"},
                        {home, "~"},
                        {home + "x/other", home + "x/other"},  // a sibling that starts alike
                        {"/srv/data/", "/srv/data"}};
  for (const Case& c : cases) EXPECT_EQ(FolderText::Short(c.path).toStdString(), c.shown) << c.path;
}

}  // namespace
