/*
 * Runs the real HidapiBackend, HIDDevices, ModuleSession and HIDVorlix4x20 against FakeHidraw's
 * sysfs tree and device nodes, with a strict ModuleEmulator answering behind them. Each test
 * builds a Machine, whose members depend on one another in declaration order. The fixture then
 * either lets a ModuleSession connect or opens one interface's channel and protocol object itself.
 * Results are checked on the module's state, on the RecordingSink's events and on what FakeHidraw
 * recorded (nodes, read sizes).
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "emulator/ModuleEmulator.h"
#include "hid/HIDDevices.h"
#include "hid/HidapiBackend.h"
#include "hid/ModuleIdentity.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/HexImage.h"
#include "protocol/HexRecordWriter.h"
#include "session/ModuleSession.h"
#include "support/ManualClock.h"
#include "tests/common/Eventually.h"
#include "tests/common/TempDir.h"
#include "tests/hidapi/FakeHidraw.h"
#include "tests/protocol/RecordingSink.h"

// The tool's hidapi backend end to end: the real HidapiBackend and HidapiConnection over a
// double of hidapi's hidraw backend, with the strict virtual module behind the nodes.

namespace {

using namespace std::chrono_literals;

// One machine with one strict module plugged in.
struct Machine {
  // Initialisation follows the member order below, not this list: the clock first, then the module
  // that runs on it, then the hidraw tree for that module, then the backend pointed at that tree.
  Machine(const std::filesystem::path& root, ModuleEmulator::Mode mode)
      : module(clock, mode, ModuleProfile::Strict()), hidraw(root, module), backend(hidraw.SysfsRoot()) {
    // Long enough for a reader to finish its read (hidapi reads cannot be interrupted).
    clock.SetRealGrace(400ms);
  }

  // Builds a fresh HIDDevices on each call, so every lookup enumerates the tree again and
  // FakeHidraw syncs its nodes with the module's current mode. Returns null when no interface of
  // the given type matches.
  std::unique_ptr<HIDDescriptor> Find(int interfaceType) {
    HIDDevices devices(backend, clock);
    return devices.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID,
                              interfaceType);
  }

  // Declaration order is load-bearing: each member is built from the ones above it, and they are
  // destroyed in reverse, so the backend goes before the tree and the module it reads.
  ManualClock clock;
  ModuleEmulator module;
  FakeHidraw hidraw;
  HidapiBackend backend;
};

class HidapiPath : public ::testing::Test {
 protected:
  // Replaces any earlier machine. Version events are ignored so that tests counting a code's
  // events see only the ones they provoke.
  Machine& Plug(ModuleEmulator::Mode mode) {
    machine = std::make_unique<Machine>(dir.Path() / "machine", mode);
    sink.Ignore(EVENT_VERSION);
    return *machine;
  }

  // A protocol object on the given interface, as the main window opens it.
  void Open(int interfaceType) {
    // The channel comes from the descriptor that a fresh discovery finds, so the lengths it uses
    // are those read from the interface's report descriptor.
    Machine& m = *machine;
    HIDDevices devices(m.backend, m.clock);
    channel = devices.CreateChannel(m.Find(interfaceType));
    ASSERT_NE(channel, nullptr);
    protocol = std::make_unique<HIDVorlix4x20>(interfaceType, channel.get(), 5000, m.clock);
    protocol->SetEventSink(&sink);
  }

  // The protocol object holds a raw pointer to the channel, so it must go first, and both must go
  // while the machine, and so the module behind the node, still exists.
  void TearDown() override {
    protocol.reset();
    channel.reset();
  }

  TempDir dir;
  std::unique_ptr<Machine> machine;
  RecordingSink sink;
  std::unique_ptr<HIDDevice> channel;
  std::unique_ptr<HIDVorlix4x20> protocol;
};

TEST_F(HidapiPath, DiscoveryTakesEachInterfaceLengthsFromItsDescriptor) {
  struct Case {
    ModuleEmulator::Mode mode;
    int interfaceType;
    int input;
    int output;
    const char* what;
  };
  const Case cases[] = {
      {ModuleEmulator::Mode::Normal, 0, 64, 64, "command interface, numbered reports of their own sizes"},
      {ModuleEmulator::Mode::Normal, 1, 3, 2, "third interface, unnumbered reports"},
      {ModuleEmulator::Mode::Normal, 2, 64, 0, "input-only interface"},
      {ModuleEmulator::Mode::Flasher, 0, 37, 37, "boot loader"},
      {ModuleEmulator::Mode::Flasher, 2, 37, 37, "boot loader, found by the input-only search too"},
  };
  // Each case gets its own machine in its own numbered folder, so one case's sysfs tree and nodes
  // never mix with the next one's.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine m(dir.Path() / std::to_string(n++), c.mode);
    std::unique_ptr<HIDDescriptor> found = m.Find(c.interfaceType);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->InputReportLength(), c.input);
    EXPECT_EQ(found->OutputReportLength(), c.output);
    EXPECT_EQ(found->ProductId(), c.mode == ModuleEmulator::Mode::Normal ? MODULE_PRODUCT_ID_NORMAL
                                                                         : MODULE_PRODUCT_ID_FLASHER);
  }
}

TEST_F(HidapiPath, VersionSizesAndTextTravelBothWays) {
  Machine& m = Plug(ModuleEmulator::Mode::Normal);
  ModuleSession connection(m.backend, m.clock, "", &sink);
  ASSERT_EQ(connection.Connect(), ModuleSession::Search::Found);
  ASSERT_TRUE(connection.WaitForVersion());
  HIDVorlix4x20& p = *connection.Protocol();
  EXPECT_EQ(p.VersionMajor(), 1);
  EXPECT_EQ(p.VersionMinor(), 3);
  EXPECT_EQ(p.MaxStxSize(), 1024);
  // Twelve characters plus the terminating zero; length 0 in WriteText sends up to the text's end,
  // as the WriteText table in the display tests shows.
  const uint8_t text[] = "first module";
  p.WriteText(1, text, 0);
  EXPECT_TRUE(p.LastWriteOk());
  EXPECT_EQ(m.module.DisplayRows()[1].substr(0, 12), "first module");
}

// hidraw hands over a key report as the three bytes the module sent; it must reach the
// protocol object as a report of its own, at once.
TEST_F(HidapiPath, KeyAndInfraredReportsArriveShortAndAtOnce) {
  // Interface 2 is the input-only one that carries the key and infrared reports.
  Machine& m = Plug(ModuleEmulator::Mode::Normal);
  Open(2);
  m.module.PressKeys(3, 0);
  ASSERT_TRUE(Eventually([&] { return !sink.OfCode(EVENT_KEYS).empty(); })) << "key report held back";
  EXPECT_EQ(sink.OfCode(EVENT_KEYS)[0], (RecordingSink::Event{false, EVENT_KEYS, 3, 0}));
  m.module.SendInfrared({0xA5, 0x5A});
  ASSERT_TRUE(Eventually([&] { return !sink.OfCode(EVENT_IR).empty(); })) << "infrared report held back";
  EXPECT_EQ(sink.OfCode(EVENT_IR)[0], (RecordingSink::Event{false, EVENT_IR, 2, 0xA5}));
  // One read per report, each only as long as the report it returned, rather than a full 64-byte
  // buffer.
  EXPECT_EQ(m.hidraw.ReadSizes(), (std::vector<int>{3, 10})) << "reads as short as the reports";
}

TEST_F(HidapiPath, FirmwareWrittenInFlasherModeReadsBack) {
  Machine& m = Plug(ModuleEmulator::Mode::Flasher);
  Open(0);
  std::vector<uint8_t> firmware(200);
  // Bytes that vary with the index, so a shifted or truncated copy cannot compare equal.
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 7 + 1);
  HexRecordWriter writer;
  ASSERT_TRUE(writer.Create("firmware.hex"));
  writer.WriteData(0x2000, firmware.data(), static_cast<uint32_t>(firmware.size()));
  ASSERT_TRUE(writer.Finish());

  ASSERT_TRUE(protocol->WriteHexFile(false, MEMORY_FLASH, "firmware.hex", HIDVorlix4x20::kNoLimit));
  EXPECT_EQ(m.module.ReadMemory(ModuleEmulator::Memory::Flash, 0x2000, 200), firmware);
  ASSERT_TRUE(protocol->ReadToHexFile(false, MEMORY_FLASH, "back.hex", 0x2000, 0x2000 + 200));
  // Sized to reach the range's end, so the hex loader has room for the data at 0x2000; only the
  // tail is compared.
  std::vector<uint8_t> back(0x2000 + 200);
  ASSERT_TRUE(LoadHexImage(back.data(), static_cast<uint32_t>(back.size()), "back.hex"));
  EXPECT_EQ(std::vector<uint8_t>(back.begin() + 0x2000, back.end()), firmware);
  EXPECT_TRUE(sink.OfCode(EVENT_OPERATION_FAILED).empty());
}

TEST_F(HidapiPath, ModeSwitchNodeVanishesAndComesBackAsTheOtherProduct) {
  Machine& m = Plug(ModuleEmulator::Mode::Normal);
  ModuleSession connection(m.backend, m.clock, "", &sink);
  ASSERT_EQ(connection.Connect(), ModuleSession::Search::Found);
  // One node per interface of the module in normal mode.
  ASSERT_EQ(m.hidraw.Nodes().size(), 3u);
  // The first look at the bus comes right after the module left it.
  struct FirstLook : ModuleSession::SwitchWatch {
    explicit FirstLook(Machine& m) : m(m) {}
    void Announce(const std::string&) override {}
    void Progress(Clock::Duration, Clock::Duration) override {
      if (nodesWhileAway == 99) nodesWhileAway = m.hidraw.Nodes().size();
    }
    Machine& m;
    // 99 marks that the bus has not been looked at yet, so only the first Progress call records a
    // node count.
    size_t nodesWhileAway = 99;
  } watch(m);
  ASSERT_EQ(connection.SwitchMode(watch), ModuleSession::Switch::Done);
  const size_t nodesWhileAway = watch.nodesWhileAway;
  EXPECT_EQ(nodesWhileAway, 0u) << "the old nodes disappear with the module";
  EXPECT_EQ(connection.Descriptor()->ProductId(), MODULE_PRODUCT_ID_FLASHER);
  EXPECT_EQ(connection.Descriptor()->Product(), MODULE_FLASHER_PRODUCT);
  EXPECT_EQ(connection.Descriptor()->InputReportLength(), 37);
  EXPECT_TRUE(connection.Protocol()->IsFlasherMode());
}

TEST_F(HidapiPath, NodeWithoutPermissionIsReportedAsSuch) {
  Machine& m = Plug(ModuleEmulator::Mode::Normal);
  std::string path = m.hidraw.PathOf(0);
  // The node stays listed but cannot be opened; both the direct open and the session's search must
  // tell this apart from a module that is absent.
  m.hidraw.DenyAccess(0);
  int error = 0;
  EXPECT_EQ(m.backend.Open(path, &error), nullptr);
  EXPECT_EQ(error, EACCES);
  ModuleSession connection(m.backend, m.clock, "", &sink);
  EXPECT_EQ(connection.Connect(), ModuleSession::Search::NoPermission);
}

TEST_F(HidapiPath, UnplugDuringAReadIsReportedOnceAndClosesTheChannel) {
  Machine& m = Plug(ModuleEmulator::Mode::Normal);
  Open(2);
  // Real time, not the manual clock: the reader thread must already be blocked inside its read
  // when the module leaves.
  std::this_thread::sleep_for(20ms);  // the reader is blocked in its read
  m.module.Unplug();
  ASSERT_TRUE(Eventually([&] { return !sink.OfCode(EVENT_DEVICE_LOST).empty(); }));
  EXPECT_TRUE(Eventually([&] { return !channel->IsOpen(); }));
  EXPECT_TRUE(m.hidraw.Nodes().empty());
  // Gives the reader time to report the loss a second time if it were going to, before the count
  // is checked.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sink.OfCode(EVENT_DEVICE_LOST).size(), 1u);
}

}  // namespace
