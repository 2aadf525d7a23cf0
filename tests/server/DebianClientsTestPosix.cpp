// Debian's own LCDproc clients against the server on the virtual module.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"
#include "tests/server/ClientProgram.h"
#include "tests/server/RecordingRelay.h"
#include "tests/server/ServerHarness.h"

namespace {

// The macro expands to a bare if statement that skips the test when the program cannot be found on
// PATH, so it belongs at the start of the test body.
#define REQUIRE_PROGRAM(name)         \
  if (!ClientProgram::Available(name)) \
  GTEST_SKIP() << name << " is not installed (scripts/setup installs it)"

// Rows are 20 characters long and start 21 bytes apart, with one separator byte after each; row 3,
// for example, is bytes 63 to 82.
std::string Row(const std::string& rows, int row) {
  return rows.substr(static_cast<size_t>(row) * 21, 20);
}

// Four rows of nothing but full blocks, custom characters and blanks, with blocks on
// every row: a big-digit clock.
bool BigClock(const std::string& rows) {
  // All four rows need a 0xFF cell, and every cell must be 0xFF, a blank or a code below 8; one
  // stray character anywhere rejects the frame.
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

// Only rows 1 to 3 are searched, so the title row cannot pass for a bar.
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
  ClientProgram lcdproc(
      {"lcdproc", "-f", "-s", "127.0.0.1", "-p", std::to_string(harness.Port()), "C", "L", "K"},
      dir.File("lcdproc.log"));
  ASSERT_TRUE(lcdproc.Started());
  bool cpuTitle = false, loadTitle = false, bars = false, clock = false;
  // Each flag stays true once it has been seen, because the rotating screens never show all four
  // at once; the wait lasts at most 40 seconds.
  ASSERT_TRUE(ServerHarness::WaitFor(
      [&] {
        const std::string rows = harness.Rows();
        cpuTitle = cpuTitle || Row(rows, 0).find("CPU") != std::string::npos;
        loadTitle = loadTitle || Row(rows, 0).find("LOAD") != std::string::npos;
        bars = bars || HasBar(rows);
        clock = clock || BigClock(rows);
        return cpuTitle && loadTitle && bars && clock;
      },
      std::chrono::seconds(40)))
      << "cpu title " << cpuTitle << ", load title " << loadTitle << ", bars " << bars
      << ", big clock " << clock << "\n"
      << harness.Rows();
  // A still-running lcdproc shows that it did not exit over anything the server answered.
  EXPECT_TRUE(lcdproc.Running()) << "lcdproc gave up on the server";
}

// Splits the text on newlines; a trailing newline adds no empty last line, so the count equals the
// number of complete lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The big clock blanks its colons once a second with a number above ten; every line it
// sends, blanks included, is answered without a complaint.
TEST(DebianClients, LcdprocBigClockBlinksItsColonsWithoutAComplaint) {
  REQUIRE_PROGRAM("lcdproc");
  TempDir dir;
  ServerHarness harness;
  // lcdproc connects to the relay's port instead of the server's, so the relay records both
  // directions of the conversation.
  RecordingRelay relay(harness.Port());
  // The clock alone, whatever screens the system's configuration turns on.
  std::string conf = "[lcdproc]\nReportToSyslog=false\n";
  // Every screen in this list is turned off, which leaves only the clock chosen on the command
  // line.
  for (const char* screen :
       {"CPU", "SMP-CPU", "CPUGraph", "Load", "Memory", "ProcSize", "Disk", "Iface", "Battery",
        "TimeDate", "OldTime", "Uptime", "MiniClock", "About"}) {
    conf += std::string("[") + screen + "]\nActive=false\n";
  }
  dir.Write("lcdproc.conf", conf);
  // The config file is passed with -c, and the single screen letter selects the big clock.
  ClientProgram lcdproc({"lcdproc", "-f", "-c", dir.File("lcdproc.conf"), "-s", "127.0.0.1", "-p",
                        std::to_string(relay.Port()), "K"},
                       dir.File("lcdproc.log"));
  ASSERT_TRUE(lcdproc.Started());
  // Counts lines that start with "widget_set K c" and end in " 11"; the size check keeps the
  // compare inside the string.
  auto blanks = [](const std::vector<std::string>& sent) {
    return std::count_if(sent.begin(), sent.end(), [](const std::string& line) {
      return line.rfind("widget_set K c", 0) == 0 && line.size() > 3 &&
             line.compare(line.size() - 3, 3, " 11") == 0;
    });
  };
  // Lines starting with "listen " or "ignore " are left out, because they are not replies to a
  // client line.
  auto answers = [](const std::vector<std::string>& said) {
    return std::count_if(said.begin(), said.end(), [](const std::string& line) {
      return line.rfind("listen ", 0) != 0 && line.rfind("ignore ", 0) != 0;
    });
  };
  // Both colons blanked twice, and an answer for every line sent by then.
  long expected = -1;
  // expected is fixed once, on the first poll that sees four blanks, to the number of lines sent
  // by then; for example, if that is 37, the test waits until at least 37 answers have arrived.
  ASSERT_TRUE(ServerHarness::WaitFor([&] {
    if (expected < 0) {
      const std::vector<std::string> sent = Lines(relay.FromClient());
      if (blanks(sent) >= 4) expected = static_cast<long>(sent.size());
    }
    return expected >= 0 && answers(Lines(relay.FromServer())) >= expected;
  })) << "lcdproc sent:\n"
      << relay.FromClient() << "\nthe server said:\n"
      << relay.FromServer();
  // A single "huh?" anywhere in the server's output fails the test, and the failure prints both
  // directions.
  EXPECT_EQ(relay.FromServer().find("huh?"), std::string::npos) << relay.FromServer() << "\nto\n"
                                                                << relay.FromClient();
  // The display must still be a big clock even after the colons have blinked.
  EXPECT_TRUE(BigClock(harness.Rows())) << harness.Rows();
  EXPECT_TRUE(lcdproc.Running()) << "lcdproc gave up on the server";
}

TEST(DebianClients, LcdexecMenuRunsTheChosenCommandOnAKeyPress) {
  REQUIRE_PROGRAM("lcdexec");
  TempDir dir;
  ServerHarness harness;
  // The command only creates this file, so its existence shows that lcdexec ran the chosen entry.
  const std::string marker = dir.File("chosen");
  {
    std::ofstream conf(dir.File("lcdexec.conf"));
    // The config connects lcdexec to the harness, runs it in the foreground and defines one menu
    // entry, whose command creates the marker.
    conf << "[lcdexec]\nAddress=127.0.0.1\nPort=" << harness.Port() << "\nForeground=true\n"
         << "[MainMenu]\nEntry=Touch\n"
         << "[Touch]\nDisplayName=\"Touch file\"\nExec=\"touch " << marker << "\"\n";
  }
  ClientProgram lcdexec({"lcdexec", "-f", "-c", dir.File("lcdexec.conf")}, dir.File("lcdexec.log"));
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
    // Escape is pressed again on each round, with up to 500 ms to show the menu, because lcdexec
    // may still be adding its items.
    press(1);
    return ServerHarness::WaitFor(
        [&] { return harness.Rows().find("lcdexec") != std::string::npos; },
        std::chrono::milliseconds(500));
  })) << harness.Rows();
  // This Enter opens the lcdexec menu, and the entry must then appear with the cursor on it; the
  // next Enter chooses it.
  press(4);
  ASSERT_TRUE(shows(">Touch file")) << harness.Rows();
  press(4);
  EXPECT_TRUE(ServerHarness::WaitFor([&] { return std::filesystem::exists(marker); }))
      << "lcdexec did not run the command\n"
      << harness.Rows();
}

TEST(DebianClients, PerlClientLibraryShowsItsScreen) {
  REQUIRE_PROGRAM("perl");
  TempDir dir;
  // A nonzero result means perl cannot load IO::LCDproc, and the test is skipped.
  if (std::system("perl -MIO::LCDproc -e 1 2>/dev/null") != 0) {
    GTEST_SKIP() << "IO::LCDproc is not installed (scripts/setup installs libio-lcdproc-perl)";
  }
  ServerHarness harness;
  // The title goes to row 0 and the line widget to xPos 1, yPos 2, which is row 1, column 0; the
  // sleep keeps the connection, and so the screen, alive.
  dir.Write("client.pl",
            "use IO::LCDproc;\n"
            "my $client = IO::LCDproc::Client->new(name => 'perltest', host => '127.0.0.1', port "
            "=> $ARGV[0]);\n"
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
  ClientProgram perl({"perl", dir.File("client.pl"), std::to_string(harness.Port())},
                    dir.File("perl.log"));
  ASSERT_TRUE(perl.Started());
  EXPECT_TRUE(ServerHarness::WaitFor([&] {
    const std::string rows = harness.Rows();
    // find returning 0 requires the text to start at the first column of row 1.
    return Row(rows, 0).find("Perl") != std::string::npos &&
           Row(rows, 1).find("from IO::LCDproc") == 0;
  })) << harness.Rows();
}

}  // namespace
