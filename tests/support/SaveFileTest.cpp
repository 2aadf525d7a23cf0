/*
 * Checks that SaveFile leaves the target untouched until Commit succeeds, and that a dropped or
 * failed save leaves the old contents and no extra files. It also checks that Problem names the
 * target and the reason. FilesIn lists a folder so each test can see that nothing was left beside
 * the target.
 */
#include "support/SaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/FileSizeLimit.h"
#include "tests/common/TempDir.h"

namespace {

// Directory order is not sorted, so the list is only compared where a single name is expected.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(SaveFileTest, TheTargetChangesOnlyWhenTheWholeFileIsWritten) {
  TempDir dir;
  dir.Write("out.txt", "old\n");
  {
    SaveFile file("out.txt");
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("new\n", 4));
    EXPECT_EQ(dir.Read("out.txt"), "old\n") << "not before the commit";
    ASSERT_TRUE(file.Commit()) << file.Problem();
  }
  EXPECT_EQ(dir.Read("out.txt"), "new\n");
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"out.txt"});

  {
    SaveFile dropped("out.txt");
    ASSERT_TRUE(dropped.Open());
    // The file is destroyed without Commit, so these bytes must not reach the target.
    dropped.Write("half", 4);
  }  // gone without a commit: abandoned
  EXPECT_EQ(dir.Read("out.txt"), "new\n");
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"out.txt"});
}

TEST(SaveFileTest, AFullDiskLeavesThePreviousFileAndSaysWhy) {
  TempDir dir;
  dir.Write("out.txt", "old\n");
  // 64 KiB against a 4096-byte limit, so the write cannot fit.
  const std::string big(64 * 1024, 'x');
  {
    FileSizeLimit full(4096);
    if (!full.Active()) GTEST_SKIP() << "cannot limit the file size here";
    SaveFile file("out.txt");
    ASSERT_TRUE(file.Open());
    file.Write(big.data(), big.size());
    // The failure is expected at Commit; the result of the earlier Write is not checked.
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Problem(), "cannot write out.txt: File too large");
  }
  EXPECT_EQ(dir.Read("out.txt"), "old\n");
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"out.txt"});
}

TEST(SaveFileTest, WhereNothingCanBeCreatedTheReasonIsNamed) {
  TempDir dir;
  std::filesystem::create_directory("folder");
  const struct {
    const char* target;
    const char* problem;
  } cases[] = {
      {"missing/out.txt", "cannot create missing/out.txt: No such file or directory"},
      {"folder", "cannot create folder: Is a directory"},
  };
  for (const auto& c : cases) {
    SaveFile file(c.target);
    // Open itself fails when the folder is missing or the target is a directory.
    EXPECT_FALSE(file.Open()) << c.target;
    EXPECT_EQ(file.Problem(), c.problem);
  }
}

}  // namespace
