#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevice.h"
#include "hid/HIDDevices.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/HexRecordWriter.h"
#include "support/ManualClock.h"
#include "tests/common/BytePattern.h"
#include "tests/common/TempDir.h"
#include "tests/protocol/RecordingSink.h"

// The protocol object on a channel to the virtual module, all on one fake clock, with a
// fresh working folder and an event recorder.
class ModuleFixture : public ::testing::Test {
 public:
  using Bytes = std::vector<uint8_t>;

  // A HEX file of the given records, in the tool's own form.
  static void WriteHex(const std::string& name, const std::vector<std::pair<uint32_t, Bytes>>& records) {
    HexRecordWriter writer;
    ASSERT_TRUE(writer.Create(name));
    for (const auto& [address, bytes] : records) {
      writer.WriteData(address, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    ASSERT_TRUE(writer.Finish());
  }

  // Reproducible bytes.
  static Bytes Pattern(size_t n, uint32_t seed) { return BytePattern(n, seed); }

 protected:

  explicit ModuleFixture(ModuleEmulator::Mode mode = ModuleEmulator::Mode::Normal,
                         ModuleProfile profile = ModuleProfile::Friendly())
      : module(clock, mode, std::move(profile)), backend(module), devices(backend) {
    clock.SetRealGrace(std::chrono::milliseconds(100));
    // Construction's version requests are answered whenever the reader gets to them.
    sink.Ignore(EVENT_VERSION);
  }

  ~ModuleFixture() override { Disconnect(); }

  // Connects to the module's interface and clears the log of what construction sent.
  void Connect(int interfaceType = 0) {
    Disconnect();
    channel = devices.CreateChannel(devices.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT,
                                                       MODULE_VENDOR_ID, interfaceType));
    ASSERT_NE(channel, nullptr);
    protocol = std::make_unique<HIDVorlix4x20>(interfaceType, channel.get(), 5000, clock);
    protocol->SetEventSink(&sink);
    module.ClearReceivedReports();
  }

  void Disconnect() {
    protocol.reset();
    channel.reset();
  }

  // The reports of one id the module received on its command interface, in order.
  std::vector<Bytes> Received(uint8_t id) const {
    std::vector<Bytes> result;
    for (const auto& [index, report] : module.ReceivedReports()) {
      if (index == 0 && !report.empty() && report[0] == id) result.push_back(report);
    }
    return result;
  }

  // Addresses of the erase (or other 2- or 3-byte address) requests of one id.
  std::vector<uint32_t> Addresses(uint8_t id, int addressBytes) const {
    std::vector<uint32_t> result;
    for (const Bytes& r : Received(id)) {
      uint32_t a = 0;
      for (int i = 0; i < addressBytes; ++i) a |= uint32_t{r[1 + i]} << (8 * i);
      result.push_back(a);
    }
    return result;
  }

  TempDir dir;
  ManualClock clock;
  ModuleEmulator module;
  EmulatorBackend backend;
  HIDDevices devices;
  RecordingSink sink;
  std::unique_ptr<HIDDevice> channel;
  std::unique_ptr<HIDVorlix4x20> protocol;
};

// The memory operations meet a module as hard to please as a real one.
class FlasherModuleTest : public ModuleFixture {
 protected:
  FlasherModuleTest() : ModuleFixture(ModuleEmulator::Mode::Flasher, ModuleProfile::Strict()) {}
  void SetUp() override { Connect(); }
};

class NormalModuleTest : public ModuleFixture {
 protected:
  NormalModuleTest() : ModuleFixture(ModuleEmulator::Mode::Normal, ModuleProfile::Strict()) {}
  void SetUp() override { Connect(); }
};
