/*
 * Checks that FolderText::Short writes the home folder as "~" only when it is a whole leading path
 * component, and drops a trailing slash.
 */
#include <gtest/gtest.h>
#include <QDir>

#include "widgets/FolderText.h"

namespace {

TEST(FolderTextTest, TheHomeFolderIsShortened) {
  const std::string home = QDir::homePath().toStdString();
  struct Case {
    std::string path;
    std::string shown;
  };
  const Case cases[] = {{home + "/.local/share/vorlix4x20", "~/.local/share/vorlix4x20"},
                        {home, "~"},
                        {home + "x/other", home + "x/other"},  // a sibling that starts alike
                        {"/srv/data/", "/srv/data"}};
  for (const Case& c : cases) EXPECT_EQ(FolderText::Short(c.path).toStdString(), c.shown) << c.path;
}

}  // namespace
