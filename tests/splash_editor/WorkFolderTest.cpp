#include <QDir>
#include <QLabel>
#include <filesystem>

#include "splash/SplashExport.h"
#include "splash/SplashTransfer.h"
#include "tests/splash_editor/EditorFixture.h"
#include "widgets/FolderText.h"

namespace {

using WorkFolderTest = EditorTest;

// The header an upload writes goes into the host's working folder, and the
// status line's tip says where that is.
TEST_F(WorkFolderTest, UploadWritesItsFilesInTheWorkFolderAndSaysWhere) {
  const std::filesystem::path work = std::filesystem::absolute("work");
  std::filesystem::create_directory(work);
  host.workFolder = work.string();
  Fill({MakeLed(1)});
  editor->OnUpload();
  EXPECT_TRUE(std::filesystem::exists(work / SplashExport::kDefaultFileName));
  EXPECT_FALSE(std::filesystem::exists(SplashExport::kDefaultFileName))
      << "nothing in the current folder";
  EXPECT_TRUE(editor->StatusLine()->toolTip().contains(
      QString::fromStdString(host.workFolder)))
      << editor->StatusLine()->toolTip().toStdString();
  EXPECT_EQ(editor->WorkFolderLine()->text(), "Saved in " + FolderText::Short(host.workFolder))
      << "said in the page, not only in a tip";
}

// The folder is said from the start, as FolderText says a folder (the home folder shortened
// on Linux, the whole path on Windows).
TEST_F(WorkFolderTest, ThePageSaysWhereTheFilesAreKept) {
  host.workFolder = QDir::homePath().toStdString() + "/.local/share/vorlix4x20";
  CSplashDialog page(host);
  EXPECT_EQ(page.WorkFolderLine()->text(), "Saved in " + FolderText::Short(host.workFolder));
  host.workFolder.clear();
  CSplashDialog inCurrentFolder(host);
  EXPECT_EQ(inCurrentFolder.WorkFolderLine()->text(), "Saved in the current folder");
}

} // namespace
