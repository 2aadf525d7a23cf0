#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/FileAccess.h"
#include "support/SaveFile.h"
#include "tests/common/FifoReader.h"
#include "tests/common/TempDir.h"

// Symbolic links, pipes and the program's own descriptors: what the tool writes goes where
// the name leads and never replaces a link or a device node.
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Save(const std::string& target, const std::string& text) {
  SaveFile file(target);
  if (!file.Open()) return file.Problem();
  file.Write(text.data(), text.size());
  return file.Commit() ? std::string() : file.Problem();
}

TEST(SaveFilePosixTest, ALinkWritesTheFileItLeadsToAndStays) {
  struct Link {
    const char* name;
    std::string
        target;  // relative to the link's own folder, or absolute ("@" for the test's folder)
  };
  const struct {
    const char* what;
    std::vector<Link> links;  // the first is written
    const char* file;         // where the bytes must land
  } cases[] = {
      {"relative", {{"out.hex", "data/real.hex"}}, "data/real.hex"},
      {"absolute", {{"out.hex", "@/data/real.hex"}}, "data/real.hex"},
      {"chain, each relative to its folder",
       {{"out.hex", "sub/mid.hex"}, {"sub/mid.hex", "../data/real.hex"}},
       "data/real.hex"},
      {"to a file still to be made", {{"out.hex", "data/new.hex"}}, "data/new.hex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories("data");
    fs::create_directories("sub");
    dir.Write("data/real.hex", "old\n");
    for (const Link& link : c.links) {
      std::string target = link.target;
      if (target[0] == '@') target = dir.Path().string() + target.substr(1);
      fs::create_symlink(target, link.name);
    }

    EXPECT_EQ(Save(c.links[0].name, "new\n"), "");
    EXPECT_EQ(dir.Read(c.file), "new\n");
    for (const Link& link : c.links) {
      ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link.name))) << link.name << " was replaced";
    }
    // Nothing left beside it, and no other file changed.
    std::vector<std::string> expected = {"real.hex", fs::path(c.file).filename().string()};
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn("data"), expected);
    if (expected.size() == 2) {
      EXPECT_EQ(dir.Read("data/real.hex"), "old\n");
    }
  }
}

// The new file is made in the folder of the file the link leads to, so that the rename that
// puts it in place stays on one file system; nothing is made beside the link.
TEST(SaveFilePosixTest, TheNewFileIsMadeBesideTheFileALinkLeadsTo) {
  TempDir dir;
  fs::create_directories("data");
  dir.Write("data/real.hex", "old\n");
  fs::create_symlink("data/real.hex", "out.hex");
  SaveFile file("out.hex");
  ASSERT_TRUE(file.Open()) << file.Problem();
  ASSERT_TRUE(file.Write("new\n", 4));
  const std::vector<std::string> during = FilesIn("data");
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[1].rfind("real.hex.part", 0), 0u) << during[1];
  EXPECT_EQ(FilesIn("."), (std::vector<std::string>{"data", "out.hex"}));
  ASSERT_TRUE(file.Commit()) << file.Problem();
  EXPECT_EQ(FilesIn("data"), std::vector<std::string>{"real.hex"});
}

TEST(SaveFilePosixTest, LinksThatLeadNowhereUsableAreRefusedWithTheirReason) {
  TempDir dir;
  fs::create_symlink("b", "a");
  fs::create_symlink("a", "b");
  fs::create_directories("folder");
  fs::create_symlink("folder", "to-folder");
  fs::create_symlink("missing/x.hex", "to-missing");
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"a", "cannot create a: Too many levels of symbolic links"},
      {"to-folder", "cannot create to-folder: Is a directory"},
      {"to-missing", "cannot create to-missing: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Save(c.name, "x"), c.problem);
    EXPECT_EQ(FileAccess::WriteProblem(c.name), c.problem);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.name)));
  }
}

// A pipe is written in place, once, with everything; asking whether it can be written does
// not open it (its reader would take that for the end of the data).
TEST(SaveFilePosixTest, AFifoIsWrittenInPlaceAndNotOpenedToAsk) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  fs::create_symlink("pipe", "to-pipe");
  for (const char* name : {"pipe", "to-pipe"}) {
    SCOPED_TRACE(name);
    FifoReader reader("pipe");
    EXPECT_EQ(FileAccess::WriteProblem(name), "");
    SaveFile file(name);
    ASSERT_TRUE(file.Open()) << file.Problem();
    EXPECT_TRUE(file.Streaming());
    file.Write("first ", 6);
    file.Write("second\n", 7);
    ASSERT_TRUE(file.Commit()) << file.Problem();
    EXPECT_EQ(reader.Text(), "first second\n");
  }
  struct stat info = {};
  ASSERT_EQ(::stat("pipe", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("to-pipe")));
  EXPECT_EQ(FilesIn("."), (std::vector<std::string>{"pipe", "to-pipe"}));
}

// /dev/fd/N and /proc/self/fd/N name a descriptor the program holds: it is written where it
// points (a pipe, or a file that standard output appends to) and neither emptied nor
// replaced. A write that is dropped sends nothing.
TEST(SaveFilePosixTest, TheProgramsOwnDescriptorsAreWrittenWhereTheyPoint) {
  if (!fs::exists("/dev/fd") || !fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /dev/fd here";
  TempDir dir;
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(folder);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string name = folder + std::to_string(ends[1]);
    {
      SaveFile dropped(name);
      ASSERT_TRUE(dropped.Open()) << dropped.Problem();
      dropped.Write("half", 4);
    }
    EXPECT_EQ(Save(name, "whole\n"), "");
    ::close(ends[1]);
    EXPECT_EQ(FifoReader::ReadAll(ends[0]), "whole\n");
    ::close(ends[0]);

    dir.Write("log.txt", "before\n");
    const int log = ::open("log.txt", O_WRONLY | O_APPEND);
    ASSERT_GE(log, 0);
    struct stat was = {};
    ASSERT_EQ(::stat("log.txt", &was), 0);
    EXPECT_EQ(Save(folder + std::to_string(log), "after\n"), "");
    ::close(log);
    struct stat is = {};
    ASSERT_EQ(::stat("log.txt", &is), 0);
    EXPECT_EQ(is.st_ino, was.st_ino) << "replaced";
    EXPECT_EQ(dir.Read("log.txt"), "before\nafter\n");
  }
}

}  // namespace
