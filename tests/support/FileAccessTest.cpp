/*
 * Checks that FileAccess reports whether a path can be read or written, either as an empty string
 * or as "cannot open/create <path>: <reason>", without creating or emptying anything. It also
 * checks that a name beyond ASCII, saved with SaveFile, is listed, checked and read back as one
 * and the same file.
 */
#include "support/FileAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/HArray.h"
#include "support/SaveFile.h"
#include "support/TxFile.h"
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
  // A missing file in an existing folder can be created but not read, so only its read problem is
  // set.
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

// Names are UTF-8 throughout the tool. Handed to Windows through its ANSI code page, such a
// name would make one file and then look for another.
TEST(FileAccessTest, ANameBeyondAsciiIsOneFileForEveryoneWhoUsesIt) {
  TempDir dir;
  const std::string name =
      "Gr\xC3\xBC\xC3\x9F"
      "e-\xD0\xBC\xD0\xBE\xD0\xB4\xD1\x83\xD0\xBB\xD1\x8C.ini";
  SaveFile file(name);
  ASSERT_TRUE(file.Open()) << file.Problem();
  ASSERT_TRUE(file.Write("94 00 07\r\n", 10));
  ASSERT_TRUE(file.Commit()) << file.Problem();

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    // NameOf turns the listed name back into UTF-8 so that it compares with the name that was
    // written.
    names.push_back(FileAccess::NameOf(entry.path().filename()));
  }
  EXPECT_EQ(names, std::vector<std::string>{name});
  EXPECT_EQ(FileAccess::ReadProblem(name), "");
  EXPECT_EQ(FileAccess::WriteProblem(name), "");
  TxFile lines(name);
  ASSERT_EQ(lines.Open(), 0);
  HArray bytes;
  EXPECT_EQ(lines.ReadLine(bytes), 1);
  // One line is read, and its size of 3 matches the three pairs in the written text.
  EXPECT_EQ(bytes.Size(), 3u) << "the line, its CRLF end taken off";
}

}  // namespace
