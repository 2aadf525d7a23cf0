// `sim key` driving Debian's lcdexec through serve on the virtual module, as a user tries
// the menu from a second terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"
#include "tests/server/ClientProgram.h"
#include "tests/server/RecordingRelay.h"

namespace {

size_t CountLines(const std::string& text, bool (*counted)(const std::string&)) {
  std::istringstream in(text);
  size_t count = 0;
  for (std::string line; std::getline(in, line);) count += counted(line) ? 1 : 0;
  return count;
}

// Polls what a running program shows for up to 20 s.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(SimKeyThroughServe, DrivesLcdexecsMenuAndRunsTheChosenEntry) {
  if (!ClientProgram::Available("lcdexec")) {
    GTEST_SKIP() << "lcdexec is not installed (scripts/setup installs it)";
  }
  TempDir dir;
  CliProcess server(Simulated({"serve", "--port", "0"}), "serve.out", "serve.err");
  ASSERT_TRUE(server.Started());
  int port = 0;
  ASSERT_TRUE(WaitFor([&] {
    const std::string out = ProgramWords("serve.out");
    const size_t at = out.find(" port ");
    if (at == std::string::npos || out.find('\n', at) == std::string::npos) return false;
    port = std::stoi(out.substr(at + 6));
    return true;
  })) << ProgramWords("serve.err");

  // lcdexec reaches the server through a relay, so that the test sees when its menu is in.
  RecordingRelay relay(static_cast<uint16_t>(port));
  const std::string marker = dir.File("chosen");
  std::ofstream(dir.File("lcdexec.conf"))
      << "[lcdexec]\nAddress=127.0.0.1\nPort=" << relay.Port() << "\nForeground=true\n"
      << "[MainMenu]\nEntry=Touch\n"
      << "[Touch]\nDisplayName=\"Touch file\"\nExec=\"touch " << marker << "\"\n";
  ClientProgram lcdexec({"lcdexec", "-f", "-c", dir.File("lcdexec.conf")}, dir.File("lcdexec.log"));
  ASSERT_TRUE(lcdexec.Started());
  ASSERT_TRUE(WaitFor([&] {
    const std::string sent = relay.FromClient();
    const size_t asked = CountLines(sent, [](const std::string&) { return true; });
    const size_t answered = CountLines(relay.FromServer(), [](const std::string& line) {
      return line.rfind("listen ", 0) != 0 && line.rfind("ignore ", 0) != 0;
    });
    return sent.find("menu_add_item") != std::string::npos && answered >= asked;
  })) << relay.FromClient();

  // Key 1 (Escape) opens the menu on lcdexec's entry, 4 (Enter) opens it, 4 runs "Touch file".
  CliRun keys = RunCli(Simulated({"sim", "key", "1", "4", "4"}));
  EXPECT_EQ(keys.status, 0) << keys.err;
  EXPECT_EQ(keys.err, "");
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(marker); }))
      << "lcdexec did not run the command; it said:\n"
      << ProgramWords(dir.File("lcdexec.log"));

  server.Interrupt();
  EXPECT_EQ(server.Wait(), 0) << ProgramWords("serve.err");
}

}  // namespace
