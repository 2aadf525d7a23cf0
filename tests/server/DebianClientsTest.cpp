// Debian's own LCDproc clients against the server on the virtual module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/common/TempDir.h"
#include "tests/server/ChildProcess.h"
#include "tests/server/ServerHarness.h"

namespace {

// The macro expands to a bare if statement, so it must stand as a statement, and it skips the test
// rather than failing it when the program is not on PATH.
#define REQUIRE_PROGRAM(name)                                                                               \
  if (!ChildProcess::Available(name)) GTEST_SKIP() << name << " is not installed (scripts/setup installs it)"

// Rows are 20 characters long and start 21 bytes apart, so one separator byte follows each row;
// for example, row 2 is bytes 42 to 61.
std::string Row(const std::string& rows, int row) { return rows.substr(static_cast<size_t>(row) * 21, 20); }

// Four rows of nothing but full blocks, custom characters and blanks, with blocks on
// every row: a big-digit clock.
bool BigClock(const std::string& rows) {
  // Every one of the four rows must hold at least one 0xFF cell, and every cell must be 0xFF, a
  // blank or a code below 8; any other cell rejects the frame.
  for (int r = 0; r < 4; ++r) {
    const std::string row = Row(rows, r);
    if (row.find('\xFF') == std::string::npos) return false;
    for (char c : row) {
      const auto code = static_cast<uint8_t>(c);
      if (code != 0xFF && code != ' ' && code >= 8) return false;
    }
  }
  return true;
}

// Row 0 is skipped, so a block in the title row does not count as a bar.
bool HasBar(const std::string& rows) {
  for (int r = 1; r < 4; ++r) {
    if (Row(rows, r).find('\xFF') != std::string::npos) return true;
  }
  return false;
}

TEST(DebianClients, LcdprocShowsTitlesBarsAndTheBigClock) {
  REQUIRE_PROGRAM("lcdproc");
  TempDir dir;
  ServerHarness harness(8);  // a second per screen, so the rotation comes round quickly
  // The trailing letters choose the lcdproc screens whose titles, bars and clock the test waits
  // for; the log goes to the temporary directory.
  ChildProcess lcdproc({"lcdproc", "-f", "-s", "127.0.0.1", "-p", std::to_string(harness.Port()), "C", "L", "K"},
                       dir.File("lcdproc.log"));
  ASSERT_TRUE(lcdproc.Started());
  bool cpuTitle = false, loadTitle = false, bars = false, clock = false;
  // Each flag stays true once seen, because the screens rotate and no single frame shows all four
  // things; the wait lasts at most 40 seconds.
  ASSERT_TRUE(ServerHarness::WaitFor([&] {
    const std::string rows = harness.Rows();
    cpuTitle = cpuTitle || Row(rows, 0).find("CPU") != std::string::npos;
    loadTitle = loadTitle || Row(rows, 0).find("LOAD") != std::string::npos;
    bars = bars || HasBar(rows);
    clock = clock || BigClock(rows);
    return cpuTitle && loadTitle && bars && clock;
  }, std::chrono::seconds(40))) << "cpu title " << cpuTitle << ", load title " << loadTitle << ", bars " << bars
                               << ", big clock " << clock << "\n" << harness.Rows();
  // If lcdproc had quit over an answer from the server, it would no longer be running here.
  EXPECT_TRUE(lcdproc.Running()) << "lcdproc gave up on the server";
}

TEST(DebianClients, LcdexecMenuRunsTheChosenCommandOnAKeyPress) {
  REQUIRE_PROGRAM("lcdexec");
  TempDir dir;
  ServerHarness harness;
  // The command only creates this file, so its existence is the proof that the menu entry ran.
  const std::string marker = dir.File("chosen");
  {
    std::ofstream conf(dir.File("lcdexec.conf"));
    // The config points lcdexec at the harness and gives it a main menu with a single entry, whose
    // Exec creates the marker file.
    conf << "[lcdexec]\nAddress=127.0.0.1\nPort=" << harness.Port() << "\nForeground=true\n"
         << "[MainMenu]\nEntry=Touch\n"
         << "[Touch]\nDisplayName=\"Touch file\"\nExec=\"touch " << marker << "\"\n";
  }
  ChildProcess lcdexec({"lcdexec", "-f", "-c", dir.File("lcdexec.conf")}, dir.File("lcdexec.log"));
  ASSERT_TRUE(lcdexec.Started());
  // Keys 1 (Escape: the menu) and 4 (Enter) of the default key setting, pressed and released.
  auto press = [&](int key) {
    harness.Module().PressKeys(key, 0);
    harness.Module().PressKeys(0, 0);
  };
  auto shows = [&](const std::string& text) {
    return ServerHarness::WaitFor([&] { return harness.Rows().find(text) != std::string::npos; });
  };
  // The server's menu lists lcdexec once it has added its items.
  ASSERT_TRUE(ServerHarness::WaitFor([&] {
    // Escape is pressed again on each round, with up to 500 ms of waiting, because lcdexec may not
    // have added its menu yet when the first press arrives.
    press(1);
    return ServerHarness::WaitFor([&] { return harness.Rows().find("lcdexec") != std::string::npos; },
                                  std::chrono::milliseconds(500));
  })) << harness.Rows();
  // The first Enter opens the lcdexec menu, where the entry should appear with the cursor; the
  // second Enter chooses the entry.
  press(4);
  ASSERT_TRUE(shows(">Touch file")) << harness.Rows();
  press(4);
  EXPECT_TRUE(ServerHarness::WaitFor([&] { return std::filesystem::exists(marker); }))
      << "lcdexec did not run the command\n" << harness.Rows();
}

TEST(DebianClients, PerlClientLibraryShowsItsScreen) {
  REQUIRE_PROGRAM("perl");
  TempDir dir;
  // std::system returns nonzero when perl cannot load the module, and the test is then skipped
  // instead of failed.
  if (std::system("perl -MIO::LCDproc -e 1 2>/dev/null") != 0) {
    GTEST_SKIP() << "IO::LCDproc is not installed (scripts/setup installs libio-lcdproc-perl)";
  }
  ServerHarness harness;
  // The script puts the title on row 0 and the line widget at xPos 1, yPos 2, which is row 1,
  // column 0; the sleep keeps the client connected while the screen is checked.
  dir.Write("client.pl",
            "use IO::LCDproc;\n"
            "my $client = IO::LCDproc::Client->new(name => 'perltest', host => '127.0.0.1', port => $ARGV[0]);\n"
            "my $screen = IO::LCDproc::Screen->new(name => 'main');\n"
            "my $title = IO::LCDproc::Widget->new(name => 't', type => 'title');\n"
            "my $line = IO::LCDproc::Widget->new(name => 'l', xPos => 1, yPos => 2);\n"
            "$client->add($screen);\n"
            "$screen->add($title, $line);\n"
            "$client->connect() or die \"cannot connect: $!\";\n"
            "$client->initialize();\n"
            "$title->set(data => 'Perl');\n"
            "$line->set(data => 'from IO::LCDproc');\n"
            "$client->flushAnswers();\n"
            "sleep 60;\n");
  ChildProcess perl({"perl", dir.File("client.pl"), std::to_string(harness.Port())}, dir.File("perl.log"));
  ASSERT_TRUE(perl.Started());
  EXPECT_TRUE(ServerHarness::WaitFor([&] {
    const std::string rows = harness.Rows();
    // find returning 0 requires the text to start in the first column of row 1.
    return Row(rows, 0).find("Perl") != std::string::npos && Row(rows, 1).find("from IO::LCDproc") == 0;
  })) << harness.Rows();
}

}  // namespace
