#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QPushButton>
#include <filesystem>

#include "tests/common/FifoReader.h"
#include "tests/splash_editor/ModuleEditorFixture.h"

// The window's exports write as every file of the tool is written: through a symbolic link
// into the file it leads to, keeping the link, and into a pipe in place, whole.
namespace {

using ExportPosixTest = SplashEndToEndTest;

TEST_F(ExportPosixTest, AnExportGoesWhereALinkOrAPipeLeads) {
  Fill({MakeLevel(Contrast, 40), MakeText(1, 2, "Hello"), MakeLed(0x81)});
  std::filesystem::create_directory("out");
  std::filesystem::create_symlink("out/real", "link");
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  for (QPushButton* button : {editor->exportHeaderButton, editor->exportHexButton}) {
    SCOPED_TRACE(button->text().toStdString());
    std::filesystem::remove("plain");
    host.prompter.files = {dir.File("plain")};
    button->click();
    const std::string expected = dir.Read("plain");
    ASSERT_FALSE(expected.empty());

    dir.Write("out/real", "old");
    host.prompter.files = {dir.File("link")};
    button->click();
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status("link")));
    EXPECT_EQ(dir.Read("out/real"), expected);

    FifoReader reader(dir.File("pipe"));
    host.prompter.files = {dir.File("pipe")};
    button->click();
    EXPECT_EQ(reader.Text(), expected);
  }
  struct stat info = {};
  ASSERT_EQ(::stat("pipe", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("out"), {}), 1);
}

}  // namespace
