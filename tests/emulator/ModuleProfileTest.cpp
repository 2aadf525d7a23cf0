/*
 * Runs the same requests against a module with ModuleProfile::Strict and one with Friendly, each
 * on a fresh Rig, and compares report sizes, silence versus error replies, flash limits and
 * echoes, boot-loader restarts, unanswered mode exits, late answers and latency jitter.
 */
#include <gtest/gtest.h>

#include <set>

#include "emulator/ModuleEmulator.h"
#include "support/ManualClock.h"
#include "tests/emulator/PortHost.h"

// What the strict profile does that the friendly one does not, side by side.

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Mode = ModuleEmulator::Mode;
using ReadResult = ModuleEmulator::ReadResult;
using Memory = ModuleEmulator::Memory;

// clock is declared before module, so it is built first and the module's constructor can take it.
struct Rig {
  explicit Rig(ModuleProfile profile, Mode mode = Mode::Normal) : module(clock, mode, std::move(profile)) {}
  ManualClock clock{10ms};
  ModuleEmulator module;
};

// Opens the interface, runs the optional action, and sends the request at 37 bytes in flasher mode
// or 64 otherwise, unless the request is empty. Returns the first report's size, or 0 when none
// comes.
size_t ReplySize(ModuleProfile profile, Mode mode, int index, const Bytes& request, void (*act)(ModuleEmulator&)) {
  Rig rig(std::move(profile), mode);
  Host host(rig.module, index);
  if (act) act(rig.module);
  if (!request.empty()) host.Write(request, mode == Mode::Flasher ? 37 : 64);
  Bytes report;
  return host.Read(report) == ReadResult::Report ? report.size() : 0;
}

TEST(ModuleProfile, StrictSendsShortReportsAtTheirDeclaredSize) {
  struct Case {
    const char* what;
    Mode mode;
    int index;
    Bytes request;
    void (*act)(ModuleEmulator&);
    size_t strict;
    size_t friendly;
  };
  // Strict sends key, infrared and error reports at the short sizes listed, where Friendly pads
  // them to full length; a command reply is 64 either way. The flasher case writes 0 bytes at
  // address 0.
  const Case cases[] = {
      {"key", Mode::Normal, 2, {}, [](ModuleEmulator& m) { m.PressKeys(1, 2); }, 3, 64},
      {"infrared", Mode::Normal, 2, {}, [](ModuleEmulator& m) { m.SendInfrared(Bytes(12, 0x55)); }, 10, 64},
      {"error", Mode::Flasher, 0, {0xF4, 0x00, 0x00, 0x00, 0x00}, nullptr, 3, 37},
      {"reply", Mode::Normal, 0, {0xF1}, nullptr, 64, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReplySize(ModuleProfile::Strict(), c.mode, c.index, c.request, c.act), c.strict);
    EXPECT_EQ(ReplySize(ModuleProfile::Friendly(), c.mode, c.index, c.request, c.act), c.friendly);
  }
}

// Strict answers an unknown id, memory type 1 and a flasher read in normal mode with nothing,
// while Friendly answers each with 0x10.
TEST(ModuleProfile, StrictIgnoresRequestsItDoesNotKnow) {
  for (Bytes request : {Bytes{0x77}, Bytes{0xA1, 0, 0, 8}, Bytes{0xF3, 0, 0x20, 0, 8}}) {
    Rig strict(ModuleProfile::Strict());
    Host host(strict.module, 0);
    host.Write(request);
    Bytes report;
    EXPECT_EQ(host.Read(report), ReadResult::Timeout) << std::hex << int{request[0]};
    Rig friendly(ModuleProfile::Friendly());
    Host other(friendly.module, 0);
    other.Write(request);
    EXPECT_EQ(other.Next()[0], 0x10);
  }
}

TEST(ModuleProfile, StrictEchoesWhatTheFlashNowHolds) {
  Rig rig(ModuleProfile::Strict(), Mode::Flasher);
  Host host(rig.module, 0);
  // Programming only clears bits: 0x0F & 0xF0 = 0x00, and echo byte 5 is that data byte.
  rig.module.WriteMemory(Memory::Flash, 0x2400, {0x0F});  // not erased
  host.Write({0xF4, 0x00, 0x24, 0x00, 0x01, 0xF0}, 37);
  Bytes echo = host.Next();
  EXPECT_EQ(echo[5], 0x00) << "0x0F programmed with 0xF0 holds 0x00, and the echo says so";
}

TEST(ModuleProfile, StrictFlashEndsAt0x6000) {
  struct Case {
    Bytes request;
    uint8_t strictId;  // 0x10: refused
  };
  // Strict accepts the erase at 0x5FC0 but refuses any access at or beyond 0x6000, including a
  // 2-byte write from 0x5FFF; Friendly answers every one with the request's own id.
  const Case cases[] = {
      {{0xF2, 0xC0, 0x5F, 0x00}, 0xF2},
      {{0xF2, 0x00, 0x60, 0x00}, 0x10},
      {{0xF4, 0x00, 0x60, 0x00, 0x01, 0x00}, 0x10},
      {{0xF4, 0xFF, 0x5F, 0x00, 0x02, 0x00, 0x00}, 0x10},
      {{0xF3, 0x00, 0x70, 0x00, 0x08}, 0x10},
  };
  for (const Case& c : cases) {
    Rig strict(ModuleProfile::Strict(), Mode::Flasher);
    Host host(strict.module, 0);
    host.Write(c.request, 37);
    EXPECT_EQ(host.Next()[0], c.strictId);
    Rig friendly(ModuleProfile::Friendly(), Mode::Flasher);
    Host other(friendly.module, 0);
    other.Write(c.request, 37);
    EXPECT_EQ(other.Next()[0], c.request[0]);
  }
}

TEST(ModuleProfile, BootLoaderWithoutFirmwareComesBackAsItself) {
  struct Case {
    bool blankFirstBlock;
    Mode expected;
  };
  // When the first application block at 0x2000 is blank, the Strict boot loader comes back as
  // itself after its exit; otherwise it comes back in normal mode. 5 s covers the restart.
  for (Case c : {Case{true, Mode::Flasher}, Case{false, Mode::Normal}}) {
    Rig rig(ModuleProfile::Strict(), Mode::Flasher);
    if (c.blankFirstBlock) rig.module.WriteMemory(Memory::Flash, 0x2000, Bytes(64, 0xFF));
    Host host(rig.module, 0);
    host.Write({0xFF, 0x88, 0x13}, 37);
    EXPECT_FALSE(rig.module.Attached());
    rig.clock.Advance(5s);
    ASSERT_TRUE(rig.module.Attached());
    EXPECT_EQ(rig.module.CurrentMode(), c.expected);
  }
}

TEST(ModuleProfile, StrictLeavesSomeModeExitsUnanswered) {
  Rig rig(ModuleProfile::Strict());
  std::vector<bool> answered;
  // Each round waits 5 s so the module is back, then sends the exit for the current mode; the
  // first and third exits go unanswered.
  for (int exit = 0; exit < 4; ++exit) {
    rig.clock.Advance(5s);
    Host host(rig.module, 0);
    host.Write({static_cast<uint8_t>(rig.module.CurrentMode() == Mode::Normal ? 0xEF : 0xFF), 0x88, 0x13},
               rig.module.CurrentMode() == Mode::Normal ? 64 : 37);
    Bytes report;
    answered.push_back(host.Read(report) == ReadResult::Report);
  }
  EXPECT_EQ(answered, (std::vector<bool>{false, true, false, true}));
}

TEST(ModuleProfile, LateQueryAnswerComesAfterTheHostsWaitAndHoldsNothingUp) {
  Rig rig(ModuleProfile::Strict());
  Host host(rig.module, 0);
  // Three version queries are answered at once, so the size query after them is the one held back.
  for (int i = 0; i < 3; ++i) {
    host.Write({0xF1});
    host.Next();
  }
  const auto asked = rig.clock.Now();
  host.Write({0xF6});  // the fourth query: late
  host.Write({0xB3, 0x00, 0x00, 0x04});
  EXPECT_EQ(host.Next()[0], 0xB3) << "the answer behind the late one is not held up";
  Bytes report;
  EXPECT_EQ(host.Read(report), ReadResult::Timeout);
  rig.clock.Advance(15s);  // the host's wait gives up
  // The size answer arrives only then, more than 15 s after it was asked.
  EXPECT_EQ(host.Next()[0], 0xF6);
  EXPECT_GT(rig.clock.Now() - asked, 15s);
}

TEST(ModuleProfile, StrictLatencyIsOneToThreeMillisecondsPerReport) {
  Rig rig(ModuleProfile::Strict());
  Host host(rig.module, 0);
  std::set<long> seen;
  // Each of 40 splash reads takes 2 to 6 ms round trip, and at least three distinct times must
  // appear.
  for (int i = 0; i < 40; ++i) {
    auto before = rig.clock.Now();
    host.Write({0xB3, 0x00, 0x00, 0x01});
    host.Next();
    long took = static_cast<long>((rig.clock.Now() - before).count());
    EXPECT_GE(took, 2);
    EXPECT_LE(took, 6);
    seen.insert(took);
  }
  EXPECT_GT(seen.size(), 2u) << "jitter";
}

}  // namespace
