#include <gtest/gtest.h>
#include <QDir>

#include "widgets/FolderText.h"

namespace {

// Windows has no "~": the path is said whole, with its own separators, whichever form it
// came in (Qt's dialogs answer "C:/...", the system's calls "C:\...").
TEST(FolderTextTest, APathIsSaidWholeInWindowsForm) {
  const std::string home = QDir::homePath().toStdString();  // "C:/Users/me"
  const std::string homeShown = QDir::toNativeSeparators(QDir::homePath()).toStdString();
  struct Case {
    std::string path;
    std::string shown;
  };
  const Case cases[] = {
      {home + "/AppData/Local/vorlix4x20", homeShown + "\\AppData\\Local\\vorlix4x20"},
      {home, homeShown},
      {"C:\\Users\\me\\Temp\\out/splash.hex", "C:\\Users\\me\\Temp\\out\\splash.hex"},
      {"D:/exports/", "D:\\exports"}};
  for (const Case& c : cases) EXPECT_EQ(FolderText::Short(c.path).toStdString(), c.shown) << c.path;
}

}  // namespace
