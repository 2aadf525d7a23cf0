/*
 * Tests ModuleEmulator from the host's side. Each test opens Host objects on interface indices,
 * writes request reports, reads what the module queues, and moves the manual clock to drive
 * restarts and latency. The tests cover identity per mode, the bus-leaving mode switch, planned
 * faults, the report log, latency, interrupting a blocked read, the change listener and direct
 * memory access.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "emulator/ModuleEmulator.h"
#include "support/ManualClock.h"
#include "tests/emulator/PortHost.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Mode = ModuleEmulator::Mode;
using Fault = ModuleEmulator::Fault;
using ReadResult = ModuleEmulator::ReadResult;
using WriteResult = ModuleEmulator::WriteResult;

// Replies are compared at full report length, zero-filled: 64 bytes in normal mode, 37 in flasher
// mode.
Bytes Padded(Bytes bytes, size_t length) {
  bytes.resize(length, 0);
  return bytes;
}

// Every test gets its own clock and a normal-mode module; clock is declared first so it exists
// before module's constructor takes it.
class Emulator : public ::testing::Test {
 protected:
  ManualClock clock{10ms};
  ModuleEmulator module{clock};
};

TEST_F(Emulator, PresentsItsIdentityPerMode) {
  EXPECT_EQ(module.VendorId(), 0x04D8);
  EXPECT_EQ(module.ProductId(), 0xC001);
  EXPECT_EQ(module.Manufacturer(), "KORVATH CO");
  EXPECT_EQ(module.Product(), "QDX-PANEL-20");
  auto interfaces = module.Interfaces();
  // Normal mode offers three interfaces: 0 for commands with 64-byte reports both ways, 1 with
  // 3-byte input and 2-byte output, 2 input-only.
  ASSERT_EQ(interfaces.size(), 3u);
  EXPECT_EQ(interfaces[0].inputReportLength, 64);
  EXPECT_EQ(interfaces[0].outputReportLength, 64);
  EXPECT_EQ(interfaces[1].inputReportLength, 3);
  EXPECT_EQ(interfaces[1].outputReportLength, 2);
  EXPECT_EQ(interfaces[2].inputReportLength, 64);
  EXPECT_EQ(interfaces[2].outputReportLength, 0);

  ModuleEmulator flasher(clock, Mode::Flasher);
  EXPECT_EQ(flasher.ProductId(), 0xF001);
  EXPECT_EQ(flasher.Product(), "QDX-PANEL-20 Flasher");
  ASSERT_EQ(flasher.Interfaces().size(), 1u);
  EXPECT_EQ(flasher.Interfaces()[0].inputReportLength, 37);
  EXPECT_EQ(flasher.Interfaces()[0].outputReportLength, 37);
}

TEST_F(Emulator, ModeSwitchLeavesTheBusAndComesBackAsTheOtherModule) {
  Host host(module, 0);
  // The mode exit is answered with {0xEF, 0x00} before the module leaves the bus, so that reply is
  // still read once and only the next Read reports Gone.
  ASSERT_EQ(host.Write({0xEF, 0x88, 0x13}), WriteResult::Ok);
  EXPECT_EQ(host.Next(), Padded({0xEF, 0x00}, 64));
  Bytes report;
  EXPECT_EQ(host.Read(report), ReadResult::Gone);
  EXPECT_FALSE(module.Attached());
  EXPECT_TRUE(module.Interfaces().empty());
  EXPECT_FALSE(Host(module, 0).Opened());

  // Back after its profile's restart time.
  const Clock::Duration restart = module.Profile().restartTime;
  // The restart lands exactly at restartTime: 1 ms short the module is still detached, and the
  // last 1 ms brings it back in flasher mode.
  clock.Advance(restart - 1ms);
  EXPECT_FALSE(module.Attached());
  clock.Advance(1ms);
  ASSERT_TRUE(module.Attached());
  EXPECT_EQ(module.ProductId(), 0xF001);
  EXPECT_EQ(module.Product(), "QDX-PANEL-20 Flasher");
  // The old connection stays dead; a new one talks to the boot loader.
  EXPECT_EQ(host.Write({0xF1}), WriteResult::Gone);
  Host again(module, 0);
  ASSERT_TRUE(again.Opened());
  EXPECT_EQ(again.Write({0xF1}, 37), WriteResult::Ok);
  EXPECT_EQ(again.Next(), Padded({0xF1, 7, 0}, 37));

  // And back to normal mode.
  EXPECT_EQ(again.Write({0xFF, 0x88, 0x13}, 37), WriteResult::Ok);
  EXPECT_EQ(again.Next(), Padded({0xFF, 0x00}, 37));
  // The flasher's own mode exit plus a full restart time returns the module to normal mode.
  clock.Advance(restart);
  EXPECT_EQ(module.CurrentMode(), Mode::Normal);
  EXPECT_TRUE(module.Attached());
}

TEST_F(Emulator, RestartDelayOfMaxNeverComesBack) {
  module.SetRestartDelay(Clock::Duration::max());
  Host host(module, 0);
  host.Write({0xEF, 0x88, 0x13});
  clock.Advance(std::chrono::hours(1000));
  EXPECT_FALSE(module.Attached());
}

TEST_F(Emulator, RestartIsAFreshStartThatKeepsTheMemories) {
  Host host(module, 0);
  // LEDs, display text and one EEPROM byte are set; only the EEPROM write is answered, and Next
  // takes its echo. The plug cycle then resets LEDs and display but keeps EEPROM address 0 at
  // 0x42.
  host.Write({0x81, 0xFF});
  host.Write({0x95, 0x01, 0x00, 0x01, 0x02, 'h', 'i'});
  host.Write({0xA4, 0x00, 0x00, 0x01, 0x42});
  host.Next();
  module.Unplug();
  module.Plug();
  EXPECT_EQ(module.Leds(), 0);
  EXPECT_EQ(module.DisplayRows()[0], std::string(20, ' '));
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Eeprom, 0, 1), Bytes{0x42});
}

TEST_F(Emulator, KeysAndInfraredGoOutOnTheInputOnlyInterface) {
  Host command(module, 0);
  Host input(module, 2);
  module.PressKeys(3, 5);
  module.SendInfrared({0xA1, 0xB2, 0xC3});
  // Keys arrive as 0x11 with the two values given; infrared arrives as 0x21, the code length 3,
  // then the code. The command port gets neither.
  EXPECT_EQ(input.Next(), Padded({0x11, 3, 5}, 64));
  EXPECT_EQ(input.Next(), Padded({0x21, 3, 0xA1, 0xB2, 0xC3}, 64));
  Bytes report;
  EXPECT_EQ(command.Read(report), ReadResult::Timeout);
  // Off the bus nothing more comes.
  module.Unplug();
  // Once unplugged, a key press queues nothing and the open input port reads Gone.
  module.PressKeys(1, 0);
  EXPECT_EQ(input.Read(report), ReadResult::Gone);
}

TEST_F(Emulator, EveryOpenPortGetsItsOwnCopyOfAReport) {
  Host a(module, 2);
  Host b(module, 2);
  module.PressKeys(1, 0);
  EXPECT_EQ(a.Next()[1], 1);
  EXPECT_EQ(b.Next()[1], 1);
  // A port opened later does not see what was sent before.
  Host late(module, 2);
  Bytes report;
  EXPECT_EQ(late.Read(report), ReadResult::Timeout);
}

TEST_F(Emulator, WritesTheInterfaceCannotTakeFail) {
  Host input(module, 2);
  // The input-only interface has no output report, and 65 bytes exceed the command interface's 64;
  // neither failed write counts as received.
  EXPECT_EQ(input.Write({0xF1}, 64), WriteResult::Failed);
  Host command(module, 0);
  EXPECT_EQ(command.Write({0xF1}, 65), WriteResult::Failed);
  EXPECT_EQ(module.ReportsReceived(), 0);
  // The third interface takes its 2-byte reports and ignores them.
  Host third(module, 1);
  EXPECT_EQ(third.Write({0x01, 0x02}, 2), WriteResult::Ok);
  Bytes report;
  EXPECT_EQ(third.Read(report), ReadResult::Timeout);
}

TEST_F(Emulator, ReceivedReportsAreLoggedWithTheirInterface) {
  Host host(module, 0);
  host.Write({0x81, 0x01});
  host.Write({0x91, 0x05});
  auto log = module.ReceivedReports();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, 0);
  EXPECT_EQ(log[0].second, Padded({0x81, 0x01}, 64));
  EXPECT_EQ(module.ReportsReceived(), 2);
  module.ClearReceivedReports();
  EXPECT_TRUE(module.ReceivedReports().empty());
}

TEST_F(Emulator, PlannedFaults) {
  struct Case {
    Fault fault;
    WriteResult secondWrite;
    ReadResult secondRead;
    Bytes secondReply;  // when a report is read
  };
  const Case cases[] = {
      {Fault::SwallowReply, WriteResult::Ok, ReadResult::Timeout, {}},
      {Fault::MalformedReply, WriteResult::Ok, ReadResult::Report, {0xF1}},
      {Fault::UnexpectedReply, WriteResult::Ok, ReadResult::Report, Padded({0x04}, 64)},
      {Fault::CorruptReply, WriteResult::Ok, ReadResult::Report, Padded({0xF1, 0xFC, 0xFE}, 64)},
      {Fault::FailWrites, WriteResult::Failed, ReadResult::Timeout, {}},
      {Fault::UnplugAfter, WriteResult::Ok, ReadResult::Gone, {}},
  };
  // Every case uses a fresh module with the fault aimed at report 2, so the first version request
  // is answered normally and no fault carries over.
  for (const Case& c : cases) {
    ModuleEmulator fresh(clock);
    fresh.PlanFault(c.fault, 2);
    Host host(fresh, 0);
    SCOPED_TRACE(static_cast<int>(c.fault));
    ASSERT_EQ(host.Write({0xF1}), WriteResult::Ok);
    EXPECT_EQ(host.Next(), Padded({0xF1, 3, 1}, 64)) << "report 1 is not hit";
    EXPECT_EQ(host.Write({0xF1}), c.secondWrite);
    Bytes report;
    EXPECT_EQ(host.Read(report), c.secondRead);
    if (c.secondRead == ReadResult::Report) {
      EXPECT_EQ(report, c.secondReply);
    }
  }
}

// The faults that test reply matching: an answer that comes one report late, and a stale
// copy of the previous answer in front of the real one.
TEST_F(Emulator, LateAndStaleAnswersComeInTheOrderAModuleWouldSendThem) {
  const Bytes version = Padded({0xF1, 3, 1}, 64);
  const Bytes size = Padded({0xF6, 0x00, 0x04, 0x00, 0x00}, 64);
  // LateReply on report 1 holds the version answer until report 2 arrives, then sends it ahead of
  // the size answer; StaleEcho on report 3 repeats the size answer before the real version answer.
  module.PlanFault(Fault::LateReply, 1);
  module.PlanFault(Fault::StaleEcho, 3);
  Host host(module, 0);
  Bytes report;
  host.Write({0xF1});
  EXPECT_EQ(host.Read(report), ReadResult::Timeout) << "held back";
  host.Write({0xF6});
  EXPECT_EQ(host.Next(), version) << "late, ahead of its successor's";
  EXPECT_EQ(host.Next(), size);
  host.Write({0xF1});
  EXPECT_EQ(host.Next(), size) << "stale";
  EXPECT_EQ(host.Next(), version);
  EXPECT_EQ(host.Read(report), ReadResult::Timeout);
}

TEST_F(Emulator, DroppedWriteIsEchoedButNotKept) {
  // DropWrite on report 1: the EEPROM write is echoed with 0x32, but the bytes stay erased at
  // 0xFF; the same write sent again is stored.
  module.PlanFault(Fault::DropWrite, 1);
  Host host(module, 0);
  host.Write({0xA4, 0x10, 0x00, 2, 0x12, 0x34});
  EXPECT_EQ(host.Next(), Padded({0x32, 0x10, 0x00, 2, 0x12, 0x34}, 64));
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Eeprom, 0x10, 2), (Bytes{0xFF, 0xFF}));
  host.Write({0xA4, 0x10, 0x00, 2, 0x12, 0x34});
  host.Next();
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Eeprom, 0x10, 2), (Bytes{0x12, 0x34}));
}

TEST_F(Emulator, FailWritesHitsEveryLaterReportAndUnplugIgnoresItsReport) {
  // From report 3 on every write fails, so the LEDs keep the second value, 2, until ClearFaults.
  module.PlanFault(Fault::FailWrites, 3);
  Host host(module, 0);
  EXPECT_EQ(host.Write({0x81, 1}), WriteResult::Ok);
  EXPECT_EQ(host.Write({0x81, 2}), WriteResult::Ok);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(host.Write({0x81, 3}), WriteResult::Failed);
  EXPECT_EQ(module.Leds(), 2);
  module.ClearFaults();
  EXPECT_EQ(host.Write({0x81, 4}), WriteResult::Ok);

  ModuleEmulator other(clock);
  // UnplugAfter on report 1: the write is accepted and counted, but LED value 7 is never applied
  // and the module detaches.
  other.PlanFault(Fault::UnplugAfter, 1);
  Host second(other, 0);
  EXPECT_EQ(second.Write({0x81, 7}), WriteResult::Ok);
  EXPECT_EQ(other.Leds(), 0);
  EXPECT_FALSE(other.Attached());
  EXPECT_EQ(other.ReportsReceived(), 1);
}

TEST_F(Emulator, LatencyDelaysAnswersOnTheModulesClock) {
  // With 1 ms latency a request and its reply move the clock 2 ms; a key report, which only goes
  // out, moves it 1 ms.
  module.SetLatency(1ms);
  Host command(module, 0);
  Host input(module, 2);
  Clock::Duration start = clock.Now();
  command.Write({0xF1});
  EXPECT_EQ(command.Next(), Padded({0xF1, 3, 1}, 64));
  EXPECT_EQ(clock.Now() - start, 2ms) << "one frame each way";
  start = clock.Now();
  module.PressKeys(1, 0);
  input.Next();
  EXPECT_EQ(clock.Now() - start, 1ms);
}

TEST_F(Emulator, InterruptEndsABlockedReadAtOnce) {
  int error = 0;
  int port = module.OpenPort(0, &error);
  std::atomic<bool> done{false};
  ReadResult result = ReadResult::Report;
  // The reader blocks for up to 10 s. The 20 ms sleep lets it start waiting before InterruptPort,
  // which must end the read within 1 s with Timeout.
  std::thread reader([&] {
    Bytes report;
    result = module.PortRead(port, report, 10s);
    done = true;
  });
  std::this_thread::sleep_for(20ms);
  auto start = std::chrono::steady_clock::now();
  module.InterruptPort(port);
  reader.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(result, ReadResult::Timeout);
  module.ClosePort(port);
}

TEST_F(Emulator, ChangeListenerHearsVisibleChangesAndPresence) {
  int calls = 0;
  // Only visible changes and presence count: the version query makes no call, while the LED
  // change, leaving the bus and returning after 3000 ms make one each. The Leds() call checks
  // re-entry.
  module.SetChangeListener([&] {
    ++calls;
    module.Leds();  // the listener may call back into the module
  });
  Host host(module, 0);
  host.Write({0xF1});
  EXPECT_EQ(calls, 0);
  host.Write({0x81, 0x03});
  EXPECT_EQ(calls, 1);
  host.Write({0xEF, 0x88, 0x13});
  EXPECT_EQ(calls, 2);
  clock.Advance(3000ms);
  EXPECT_TRUE(module.Attached());
  EXPECT_EQ(calls, 3);
}

TEST_F(Emulator, DirectMemoryAccess) {
  // The splash header {0x21, 0x00} reads back as 33 stored bytes, and an EEPROM read from 250 is
  // cut to the 6 bytes below 256.
  module.WriteMemory(ModuleEmulator::Memory::Splash, 0, {0x21, 0x00});
  EXPECT_EQ(module.StoredSplashSize(), 33);
  module.WriteMemory(ModuleEmulator::Memory::Flash, 0x10, {1, 2});  // the boot block too
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Flash, 0x10, 2), (Bytes{1, 2}));
  EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Eeprom, 250, 100).size(), 6u);
}

}  // namespace
