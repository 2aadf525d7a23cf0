#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/ReportTriggerBackend.h"
#include "protocol/HexImage.h"
#include "protocol/HexRecordWriter.h"
#include "protocol/Reports.h"
#include "provision/Provisioner.h"
#include "provision/StatusTable.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItem.h"
#include "splash/SplashItemVector.h"
#include "support/ManualClock.h"
#include "tests/common/BytePattern.h"
#include "tests/common/TempDir.h"
#include "tests/provision/RenumberingBackend.h"

// Keeps what a run reports and lets a test wait for attempts to end.
class RecordingObserver : public ProvisionObserver {
 public:
  void OnModuleStarted(const ModuleRecord& record) override { ++started[record.port]; }
  void OnProgress(const ModuleRecord&, const std::string&, int64_t, int64_t) override {}
  void OnStepEnded(const ModuleRecord&) override {}
  void OnModuleFinished(const ModuleRecord& record) override {
    std::lock_guard<std::mutex> guard(mutex);
    finished.push_back(record);
    changed.notify_all();
  }

  // Waits (in real time) until n attempts have ended.
  bool WaitForFinished(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return finished.size() >= n; });
  }

  std::map<std::string, int> started;  // only touched on the run's serialised calls
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ModuleRecord> finished;
};

// Virtual modules on one virtual bus with Linux-like paths, a fake clock (the mode
// switch's 6 s and 2 s pass at once), and a plan whose files lie in a fresh folder: a
// firmware of 128 bytes at x2000, 24 EEPROM bytes at x10, a splash image of one item.
// The modules are as sparing as real ones may be: latency, a late answer to every fourth
// query, every other mode exit unanswered. Each wait in vain costs the fake clock's real
// grace (a quarter second), not its timeout.
class ProvisionFixture : public ::testing::Test {
 public:
  using Bytes = std::vector<uint8_t>;

  static Bytes Pattern(size_t n, uint32_t seed) { return BytePattern(n, seed); }

 protected:
  static constexpr uint32_t kFirmwareAt = 0x2000;
  static constexpr uint32_t kEepromAt = 0x10;

  ProvisionFixture() : firmware(Pattern(128, 7)), eeprom(Pattern(24, 9)) {
    WriteHex("firmware.hex", kFirmwareAt, firmware, 32);
    WriteHex("eeprom.hex", kEepromAt, eeprom, 16);
    SplashItemVector items;
    SplashItem backlight;
    backlight.kind = Brightness;
    backlight.level = 5;
    items.Append(backlight);
    SplashEncoder encoder;
    SplashImage image = encoder.EncodeSplash(items, 2000, false);
    SplashEncoder::WriteHeader(image);
    splash.assign(image.buffer.begin(), image.buffer.begin() + image.placed);
    EXPECT_TRUE(WriteHexImage(32, "splash.hex", splash.data(), static_cast<uint32_t>(splash.size())));
  }

  void WriteHex(const std::string& name, uint32_t address, const Bytes& bytes, uint32_t recordLength) {
    HexRecordWriter writer;
    ASSERT_TRUE(writer.Create(name));
    for (uint32_t i = 0; i < bytes.size(); i += recordLength) {
      writer.WriteData(address + i, bytes.data() + i, std::min<uint32_t>(recordLength, bytes.size() - i));
    }
    ASSERT_TRUE(writer.Finish());
  }

  ModuleEmulator& AddModule(ModuleEmulator::Mode mode = ModuleEmulator::Mode::Normal) {
    modules.push_back(std::make_unique<ModuleEmulator>(clock, mode, ModuleProfile::Strict()));
    emulators.Attach(*modules.back());
    return *modules.back();
  }

  static std::string PortOf(int module) { return EmulatorBackend::PortLocationOf(module); }
  static std::string PathPrefixOf(int module) { return "virtual:" + std::to_string(module) + ":"; }

  ProvisionPlan Plan(const std::string& keys) {
    dir.Write("plan.ini", "[provision]\n" + keys);
    ProvisionPlan plan;
    std::string error;
    EXPECT_TRUE(plan.Load("plan.ini", &error)) << error;
    return plan;
  }
  static constexpr const char* kFullPlan = "firmware = firmware.hex\neeprom = eeprom.hex\nsplash = splash.hex\n";

  // What the live table shows in the row of this module's attempt.
  std::string Row(int module, int attempt = 1) const {
    const std::string label = attempt > 1 ? PortOf(module) + "#" + std::to_string(attempt) : PortOf(module);
    for (const std::string& line : table.Lines(400)) {
      if (line.rfind(label + " ", 0) == 0) return line.substr(line.find_first_not_of(' ', label.size()));
    }
    return "no row for " + label;
  }

  // The log's lines by port and attempt.
  static std::map<std::pair<std::string, int>, std::string> LogLines(const std::string& file) {
    std::ifstream in(file);
    std::map<std::pair<std::string, int>, std::string> lines;
    for (std::string line; std::getline(in, line);) {
      const size_t port = line.find("\"port\":\"") + 8;
      const size_t attempt = line.find("\"attempt\":") + 10;
      lines[{line.substr(port, line.find('"', port) - port), std::stoi(line.substr(attempt))}] = line;
    }
    return lines;
  }

  // One run to its end; the records by port.
  std::map<std::string, ModuleRecord> Provision(const ProvisionPlan& plan, Provisioner::Options options = {}) {
    Provisioner provisioner(bus, clock, plan, options);
    provisioner.AddObserver(observer);
    provisioner.AddObserver(table);
    ran = provisioner.Run();
    std::map<std::string, ModuleRecord> byPort;
    for (const ModuleRecord& record : provisioner.Records()) {
      EXPECT_TRUE(byPort.emplace(record.port, record).second) << record.port << " provisioned twice";
    }
    return byPort;
  }

  // How many reports with this id the module received.
  static int Received(const ModuleEmulator& module, uint8_t id) {
    int n = 0;
    for (const auto& [index, report] : module.ReceivedReports()) n += !report.empty() && report[0] == id;
    return n;
  }

  void ExpectProvisioned(const ModuleEmulator& module) {
    EXPECT_EQ(module.CurrentMode(), ModuleEmulator::Mode::Normal);
    EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Flash, kFirmwareAt, 128), firmware);
    EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Eeprom, kEepromAt, 24), eeprom);
    EXPECT_EQ(module.ReadMemory(ModuleEmulator::Memory::Splash, 0, static_cast<uint32_t>(splash.size())), splash);
  }

  TempDir dir;
  ManualClock clock;
  std::vector<std::unique_ptr<ModuleEmulator>> modules;
  EmulatorBackend emulators;
  ReportTriggerBackend triggers{emulators};
  RenumberingBackend bus{triggers, modules};
  RecordingObserver observer;
  std::unique_ptr<FILE, int (*)(FILE*)> screen{std::tmpfile(), &std::fclose};
  StatusTable table{screen.get(), true};
  Bytes firmware;
  Bytes eeprom;
  Bytes splash;
  bool ran = false;
};
