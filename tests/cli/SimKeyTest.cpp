// `sim key` pressing the keys of the virtual module another program holds.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/SimKeyListener.h"
#include "cli/SimKeySender.h"
#include "emulator/ModuleEmulator.h"
#include "emulator/StateLock.h"
#include "server/Socket.h"
#include "support/ManualClock.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"

namespace {

using Presses = std::vector<std::pair<int, int>>;

// The holder's side: this test holds the state's lock and its module, as serve would.
struct Holder {
  // Takes the lock on module.state as a program holding the module would, then opens the module's
  // port 2, from which Sent reads the key reports.
  Holder() {
    EXPECT_TRUE(lock.Acquire("module.state", Clock::Real())) << lock.Problem();
    int error = 0;
    port = module.OpenPort(2, &error);
  }
  // The key reports the module sent, in order.
  Presses Sent() {
    // Drains every report already queued, with no wait, and stops at the first read that is not a
    // report; bytes 1 and 2 are the two keys, and {0, 0} means all keys up.
    Presses sent;
    std::vector<uint8_t> report;
    while (module.PortRead(port, report, std::chrono::milliseconds(0)) ==
           ModuleEmulator::ReadResult::Report) {
      sent.emplace_back(report[1], report[2]);
    }
    return sent;
  }

  // Held for the Holder's whole life, so a sender always finds module.state in use while the
  // Holder exists.
  StateLock lock;
  ManualClock clock{std::chrono::milliseconds(10)};
  ModuleEmulator module{clock};
  int port = 0;
};

TEST(SimKey, PressesAndReleasesEachKeyInOrderAndReturnsOnceTaken) {
  TempDir dir;
  Holder holder;
  // A clock of its own for the listener, so that the hold and gap pauses are recorded instead of
  // passing in real time.
  ManualClock fingers;
  SimKeyListener listener(holder.module, fingers);
  std::string problem;
  ASSERT_TRUE(listener.Open("module.state", &problem)) << problem;
  CapturedConsole console;
  // Three presses give six reports: each press is followed by its release {0, 0}.
  ASSERT_EQ(SimKeySender(console.Get()).Run("module.state", {"1", "2+3", "1"}), 0) << console.Err();
  EXPECT_EQ(holder.Sent(), (Presses{{1, 0}, {0, 0}, {2, 3}, {0, 0}, {1, 0}, {0, 0}}));
  // Each key held, and all up for a while, before the next press.
  const auto hold = SimKeyListener::kHold, gap = SimKeyListener::kGap;
  // Five sleeps for three presses: a hold after each press and a gap between presses, with no gap
  // after the last one.
  EXPECT_EQ(fingers.Sleeps(), (std::vector<Clock::Duration>{hold, gap, hold, gap, hold}));
}

TEST(SimKey, SaysWhenNoProgramHoldsTheModuleOrItsHolderDoesNotAnswer) {
  TempDir dir;
  // With no holder at all, the sender stops at once with status 1 and names the state file.
  CliRun run = RunCli(Simulated({"sim", "key", "1"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "No program is using the virtual module in module.state: start one with --simulate "
            "--sim-state module.state (serve, say).\n");

  // A holder that never opens its door, and one whose door leads to a program that does not
  // answer.
  Holder holder;
  // Without the door, there is a lock but no keys file; with the door, the keys file names a
  // socket that listens but never answers.
  for (bool door : {false, true}) {
    SCOPED_TRACE(door ? "door" : "no door");
    std::string problem;
    Socket deaf = Socket::Listen("127.0.0.1", 0, &problem);
    ASSERT_TRUE(deaf.Valid()) << problem;
    if (door) {
      // The keys file holds a tag word, the port and a token on one line.
      std::ofstream("module.state.keys") << "vorlix4x20-keys " << deaf.LocalPort() << " token\n";
    }
    ManualClock clock;
    CapturedConsole console;
    EXPECT_EQ(SimKeySender(console.Get(), clock).Run("module.state", {"4"}), 1);
    EXPECT_NE(console.Err().find("The program using the virtual module in module.state did not "
                                 "take the keys within 5 s (process "),
              std::string::npos)
        << console.Err();
    // The five-second wait runs on the sender's fake clock, so the test does not wait it out in
    // real time.
    EXPECT_GE(clock.Now(), SimKeySender::kAnswerWait);
  }
}

TEST(SimKey, TakesKeysOneToEightAloneOrTwoAtOnce) {
  const struct {
    const char* text;
    bool valid;
    int first, second;
  } cases[] = {
      {"1", true, 1, 0},   {"8", true, 8, 0},      {"1+2", true, 1, 2},  {"8+3", true, 8, 3},
      {"0", false, 0, 0},  {"9", false, 0, 0},     {"1+1", false, 0, 0}, {"1+", false, 0, 0},
      {"+2", false, 0, 0}, {"1+2+3", false, 0, 0}, {"12", false, 0, 0},  {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int first = -1, second = -1;
    // Keys must be 1 to 8, with at most two different keys joined by '+'; a single key leaves
    // second at 0.
    ASSERT_EQ(SimKeyListener::ParsePress(c.text, &first, &second), c.valid);
    if (c.valid) {
      EXPECT_EQ(std::make_pair(first, second), std::make_pair(c.first, c.second));
    }
  }
  // One bad press among good ones makes the whole command a usage error (status 2).
  CliRun run = RunCli(Simulated({"sim", "key", "1", "1+9"}));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("not '1+9'"), std::string::npos) << run.err;
  run = RunCli({"--simulate", "sim", "key", "1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("sim key needs --sim-state FILE"), std::string::npos) << run.err;
}

}  // namespace
