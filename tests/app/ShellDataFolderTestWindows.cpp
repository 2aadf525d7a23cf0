#include <QDir>
#include <QStandardPaths>
#include <filesystem>

#include "support/FileAccess.h"
#include "tests/app/ShellFixture.h"

namespace {

// The working files go to the user's local AppData (%LOCALAPPDATA%\vorlix4x20, not the
// roaming profile, Documents or the program's folder). Windows has no variable that moves
// that folder, so the tests run in Qt's test mode (tests/common/gui_main.cpp), which keeps
// them in a "qttest" folder inside it, away from the user's own files.
TEST_F(ShellTest, WorkingFilesLiveInTheUsersDataFolder) {
  ASSERT_TRUE(QStandardPaths::isTestModeEnabled());
  Open();
  const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
  ASSERT_FALSE(local.isEmpty());
  const std::string folder = window->WorkFolder();
  EXPECT_EQ(folder, (local + "/qttest/vorlix4x20").toStdString());
  EXPECT_TRUE(std::filesystem::is_directory(FileAccess::PathOf(folder)));
}

}  // namespace
