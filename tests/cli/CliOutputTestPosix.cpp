#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliHarness.h"
#include "tests/common/FifoReader.h"
#include "tests/common/TempDir.h"

// Output where the user meant it: through symbolic links, into pipes and devices in place,
// and standard output checked to the end.
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

const std::string kSplash = std::string(VORLIX_SOURCE_DIR) + "/examples/splash.hex";

bool IsFifo(const char* name) {
  struct stat info = {};
  return ::stat(name, &info) == 0 && S_ISFIFO(info.st_mode);
}

// A symbolic link stays a link; the file it leads to gets what the command writes. The
// virtual module's state through a link is locked beside the file it leads to, so that every
// name for it shares one lock.
TEST(CliOutputPosix, AWriteThroughALinkWritesTheFileAndKeepsTheLink) {
  TempDir dir;
  fs::create_directories("data");
  fs::create_directories("states");
  dir.Write("data/read.hex", "old\n");
  dir.Write("data/header.h", "old\n");
  fs::create_symlink("data/read.hex", "read.hex");
  fs::create_symlink(dir.File("data/header.h"), "header.h");
  fs::create_symlink("states/m.state", "m.state");  // a state still to be made
  const struct {
    const char* what;
    Args args;
    const char* link;
    const char* file;
    const char* starts;  // how the file begins
  } cases[] = {
      {"--sim-state",
       {"--simulate", "--sim-state", "m.state", "lcd", "leds", "5"},
       "m.state",
       "states/m.state",
       "vorlix4x20-module"},
      {"eeprom read",
       {"--simulate", "--sim-state", "m.state", "eeprom", "read", "read.hex", "0", "x10"},
       "read.hex",
       "data/read.hex",
       ":020000040000FA\r\n:10000000"},
      {"splash header",
       {"splash", "header", kSplash, "-o", "header.h"},
       "header.h",
       "data/header.h",
       "rom const unsigned int  SplashSize   = "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.link))) << c.link << " was replaced";
    EXPECT_EQ(dir.Read(c.file).rfind(c.starts, 0), 0u) << dir.Read(c.file);
  }
  EXPECT_TRUE(fs::exists("states/m.state.lock"));
  EXPECT_FALSE(fs::exists("m.state.lock"));
  EXPECT_EQ(std::distance(fs::directory_iterator("data"), {}), 2);
}

// A FIFO gets the whole file in place and stays a FIFO; a splash download, which reads its
// file back, reads it from a copy of its own.
TEST(CliOutputPosix, AFifoGetsTheWholeFileInPlace) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  ASSERT_EQ(RunCli(Simulated({"splash", "upload", kSplash})).status, 0);
  const struct {
    const char* what;
    Args toFile;  // writes "file"
    Args toPipe;  // the same into "pipe"
  } cases[] = {
      {"splash download", Simulated({"splash", "download", "file"}),
       Simulated({"splash", "download", "pipe"})},
      {"eeprom read", Simulated({"eeprom", "read", "file"}), Simulated({"eeprom", "read", "pipe"})},
      {"splash header",
       {"splash", "header", kSplash, "-o", "file"},
       {"splash", "header", kSplash, "-o", "pipe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(RunCli(c.toFile).status, 0);
    FifoReader reader("pipe");
    const CliRun run = RunCli(c.toPipe);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(reader.Text(), dir.Read("file"));
    EXPECT_TRUE(IsFifo("pipe"));
  }
}

// The header's first line states the image's size: sent into a pipe, it is known before
// the first byte goes. /dev/fd/1 is the program's own standard output, here that pipe; the
// words about the header go to standard error.
TEST(CliOutputPosix, AHeaderSentToAPipeCarriesItsSize) {
  TempDir dir;
  ASSERT_EQ(RunCli({"splash", "header", kSplash, "-o", "file.h"}).status, 0);
  ASSERT_EQ(::mkfifo("out", 0600), 0);
  FifoReader reader("out");
  CliProcess process({"splash", "header", kSplash, "-o", "/dev/fd/1"}, "out", ".cli-err");
  const CliRun run = FinishCli(process);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string header = reader.Text();
  EXPECT_EQ(header, dir.Read("file.h"));
  const std::string size = header.substr(0, header.find(';'));
  EXPECT_EQ(size.find_first_of("0123456789"),
            std::string("rom const unsigned int  SplashSize   = ").size())
      << size;
  EXPECT_EQ(run.err.rfind("Wrote /dev/fd/1: SplashSize = ", 0), 0u) << run.err;
}

// As the GNU tools do: a result that cannot be written is a failure, said on standard error.
TEST(CliOutputPosix, AStandardOutputThatCannotBeWrittenFailsTheCommand) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
  TempDir dir;
  // The module's state is there, so that standard error has nothing else to say.
  ASSERT_EQ(RunCli(Simulated({"lcd", "leds", "0"})).status, 0);
  for (const Args& args :
       {Simulated({"info"}), Simulated({"list"}), Args{"splash", "show", kSplash}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    CliProcess process(args, "/dev/full", ".cli-err");
    const CliRun run = FinishCli(process);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vorlix4x20-cli: write error: No space left on device\n");
  }
}

// A reader that has gone: SIGPIPE ends the program silently, or, where the program was
// started with SIGPIPE ignored, the write's error is said and the status is 1.
TEST(CliOutputPosix, AClosedPipeEndsTheProgramAsItEndsTheGnuTools) {
  if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd to hand the pipe over";
  TempDir dir;
  ASSERT_EQ(RunCli(Simulated({"lcd", "leds", "0"})).status, 0);
  const struct {
    void (*disposition)(int);
    int status;
    const char* err;
  } cases[] = {
      {SIG_DFL, 128 + SIGPIPE, ""},
      {SIG_IGN, 1, "vorlix4x20-cli: write error: Broken pipe\n"},
  };
  for (const auto& c : cases) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    // The program inherits the disposition, and opens the pipe's end through the descriptor
    // it inherits too.
    void (*previous)(int) = ::signal(SIGPIPE, c.disposition);
    CliProcess process(Simulated({"info"}), "/proc/self/fd/" + std::to_string(ends[1]), ".cli-err");
    ::signal(SIGPIPE, previous);
    ::close(ends[1]);
    const CliRun run = FinishCli(process);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
