#include <QLabel>
#include <filesystem>

#include "splash/SplashExport.h"
#include "splash/SplashTransfer.h"
#include "tests/splash_editor/EditorFixture.h"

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
}

} // namespace
