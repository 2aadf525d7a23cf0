#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"

// "-" is standard output wherever a command writes a file: the data goes there as the file
// would have held it, and the command's own words go to standard error, out of its way.
namespace {

using Args = std::vector<std::string>;

const std::string kSplash = std::string(VORLIX_SOURCE_DIR) + "/examples/splash.hex";

// A file as the harness shows standard output: "\n" line ends.
std::string AsWords(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

TEST(CliOutput, ADashWritesToStandardOutputWhatTheFileWouldHold) {
  TempDir dir;
  const struct {
    const char* what;
    Args toFile;        // writes "file"
    Args toOut;         // the same with "-"
    std::string words;  // on standard error with "-"; the start of it
  } cases[] = {
      {"splash header",
       {"splash", "header", kSplash, "-o", "file"},
       {"splash", "header", kSplash, "-o", "-"},
       "Wrote standard output: SplashSize = "},
      {"eeprom read", Simulated({"eeprom", "read", "file", "0", "x40"}),
       Simulated({"eeprom", "read", "-", "0", "x40"}), "Status: Memory read completed\n"},
      {"splash download", Simulated({"splash", "download", "file"}),
       Simulated({"splash", "download", "-"}), "Splash downloaded!\n"},
  };
  ASSERT_EQ(RunCli(Simulated({"splash", "upload", kSplash})).status, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CliRun toFile = RunCli(c.toFile);
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    const CliRun toOut = RunCli(c.toOut);
    EXPECT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_EQ(toOut.out, AsWords(dir.Read("file")));
    EXPECT_EQ(toOut.err.rfind(c.words, 0), 0u) << toOut.err;
    EXPECT_FALSE(std::filesystem::exists("-")) << "a file named '-' was made";
    std::filesystem::remove("file");
  }
}

// Provisioning's log on standard output is its JSON lines alone; the table goes to standard
// error.
TEST(CliOutput, AProvisioningLogOnStandardOutputHoldsOnlyItsLines) {
  TempDir dir;
  WriteHexRecords("ee.hex", 0, {0x11, 0x22, 0x33, 0x44});
  dir.Write("plan.ini", "[provision]\neeprom = ee.hex\n");
  const CliRun run = RunCli({"--simulate", "provision", "plan.ini", "--log", "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("{\"time\":", 0), 0u) << run.out;
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
  EXPECT_NE(run.err.find("1 module: 1 done"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST(CliOutput, TheVirtualModulesStateCannotGoToStandardOutput) {
  TempDir dir;
  const CliRun run = RunCli({"--simulate", "--sim-state", "-", "info"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "vorlix4x20-cli: --sim-state needs a file, not standard output: the state is read back "
            "from it\n"
            "Try 'vorlix4x20-cli --help'.\n");
  EXPECT_FALSE(std::filesystem::exists("-"));
}

}  // namespace
