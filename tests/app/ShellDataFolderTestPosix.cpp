#include <QByteArray>
#include <filesystem>

#include "tests/app/ShellFixture.h"

namespace {

// The working files go to $XDG_DATA_HOME/vorlix4x20, made when first asked for.
TEST_F(ShellTest, WorkingFilesLiveInTheUsersDataFolder) {
  Open();
  TempDir data;
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.Path().string()));
  EXPECT_FALSE(std::filesystem::exists(data.Path() / "vorlix4x20"));
  const std::string folder = window->WorkFolder();
  qputenv("XDG_DATA_HOME", saved);
  EXPECT_EQ(folder, (data.Path() / "vorlix4x20").string());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
