#include "support/FileAccess.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/TempDir.h"

namespace {

TEST(FileAccessTest, ProblemsSayWhichFileAndWhyAndChangeNothing) {
  TempDir dir;
  dir.Write("there.txt", "kept");
  std::filesystem::create_directory("folder");
  struct Case {
    const char* path;
    std::string read;   // ReadProblem
    std::string write;  // WriteProblem
  };
  const Case cases[] = {
      {"there.txt", "", ""},
      {"new.txt", "cannot open new.txt: No such file or directory", ""},
      {"folder", "cannot open folder: Is a directory", "cannot create folder: Is a directory"},
      {"missing/x.hex", "cannot open missing/x.hex: No such file or directory",
       "cannot create missing/x.hex: No such file or directory"},
      {"there.txt/x", "cannot open there.txt/x: Not a directory", "cannot create there.txt/x: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileAccess::ReadProblem(c.path), c.read);
    EXPECT_EQ(FileAccess::WriteProblem(c.path), c.write);
  }
  // Asking left everything as it was: no file made, none emptied.
  EXPECT_FALSE(std::filesystem::exists("new.txt"));
  EXPECT_EQ(dir.Read("there.txt"), "kept");
}

}  // namespace
