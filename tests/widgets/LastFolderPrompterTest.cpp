/*
 * Tests LastFolderPrompter wrapped around a ScriptedPrompter. File dialogs start in the data
 * folder, and then in the folder of the file last chosen. That folder is kept in QSettings under
 * kSettingsKey, so it carries over to a new prompter. Other prompts go straight to the inner
 * prompter. The fixture clears the key before and after each test.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QSettings>
#include <filesystem>

#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TempDir.h"
#include "widgets/LastFolderPrompter.h"

namespace {

class LastFolderPrompterTest : public ::testing::Test {
 protected:
  // Clearing the key first stops a folder remembered earlier from moving the first dialog. Both
  // folders are created because a folder that no longer exists is not used.
  LastFolderPrompterTest() {
    QSettings().remove(LastFolderPrompter::kSettingsKey);
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(elsewhere);
  }
  ~LastFolderPrompterTest() override { QSettings().remove(LastFolderPrompter::kSettingsKey); }

  // A prompter as one run of the window makes it. The data folder and the dialogs' answers
  // come in the system's form ("C:\...\data" on Windows), the dialogs get Qt's ("C:/...").
  LastFolderPrompter Run() {
    return LastFolderPrompter(inner, [this] { return data.string(); });
  }
  // This is the name the latest file dialog started with, in Qt's forward-slash form, which is why
  // the expectations use generic_string.
  std::string LastInitialName() const { return inner.fileDialogs.back().second; }

  TempDir dir;
  std::filesystem::path data = dir.Path() / "data";
  std::filesystem::path elsewhere = dir.Path() / "exports";
  ScriptedPrompter inner;
};

TEST_F(LastFolderPrompterTest, StartsInTheDataFolderThenWhereTheUserLastChose) {
  LastFolderPrompter prompts = Run();
  // The first answer, nullopt, is a cancelled dialog, so SaveFile returns nothing. The second
  // answer chooses a file in the exports folder.
  inner.files = {std::nullopt, (elsewhere / "mine.h").string()};
  EXPECT_FALSE(prompts.SaveFile("C header files (*.h)|*.h|", "SplashContent.h"));
  EXPECT_EQ(LastInitialName(), (data / "SplashContent.h").generic_string())
      << "the data folder at first";
  EXPECT_EQ(prompts.StartFolder(), data.generic_string()) << "a cancelled dialog remembers nothing";

  EXPECT_EQ(prompts.SaveFile("C header files (*.h)|*.h|", "SplashContent.h"),
            (elsewhere / "mine.h").string());
  prompts.OpenFile("Hex files (*.hex)|*.hex|", "*.hex");
  EXPECT_EQ(LastInitialName(), (elsewhere / "*.hex").generic_string())
      << "opening starts there too";

  // The next run starts there as well.
  LastFolderPrompter nextRun = Run();
  // A new prompter reads the remembered folder back from settings, so it starts in exports as
  // well.
  nextRun.SaveFile("Hex files (*.hex)|*.hex|", "read.hex");
  EXPECT_EQ(LastInitialName(), (elsewhere / "read.hex").generic_string());
}

TEST_F(LastFolderPrompterTest, AGoneFolderOrANameWithItsOwnFolderIsNotUsed) {
  LastFolderPrompter prompts = Run();
  inner.files = {(elsewhere / "a.hex").string()};
  prompts.OpenFile("Hex files (*.hex)|*.hex|", "*.hex");
  // Once the remembered folder is deleted, the next dialog falls back to the data folder.
  std::filesystem::remove_all(elsewhere);
  prompts.SaveFile("Hex files (*.hex)|*.hex|", "read.hex");
  EXPECT_EQ(LastInitialName(), (data / "read.hex").generic_string())
      << "the remembered folder is gone";

  // A name that already carries a folder is passed on as it stands, with neither the remembered
  // folder nor the data folder put in front.
  prompts.SaveFile("Hex files (*.hex)|*.hex|", "/somewhere/given.hex");
  EXPECT_EQ(LastInitialName(), "/somewhere/given.hex");
  if (QDir::separator() == '\\') {
    prompts.SaveFile("Hex files (*.hex)|*.hex|", "D:\\somewhere\\given.hex");
    EXPECT_EQ(LastInitialName(), "D:\\somewhere\\given.hex") << "Windows' own separators";
  }
}

// answers and choices are queued replies for the inner prompter. waitDepth 1 shows that
// SetWaitCursor(true) reached it exactly once.
TEST_F(LastFolderPrompterTest, OtherPromptsPassThrough) {
  LastFolderPrompter prompts = Run();
  inner.answers = {false};
  inner.choices = {Prompter::Answer::Cancel};
  prompts.Message("note");
  EXPECT_FALSE(prompts.AskOkCancel("sure?"));
  EXPECT_EQ(prompts.AskYesNoCancel("change?"), Prompter::Answer::Cancel);
  prompts.SetWaitCursor(true);
  EXPECT_EQ(inner.messages, std::vector<std::string>{"note"});
  EXPECT_EQ(inner.questions, (std::vector<std::string>{"sure?", "change?"}));
  EXPECT_EQ(inner.waitDepth, 1);
}

}  // namespace
