#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevices.h"
#include "protocol/HIDGraphics.h"
#include "protocol/HIDVorlix4x20.h"
#include "support/ManualClock.h"
#include "tests/common/FakeDialogRunner.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TempDir.h"
#include "tests/common/VirtualModuleLink.h"
#include "widgets/CardHost.h"

// An Intel HEX file text with the bytes from address on (below 64 KiB), 16 per record.
inline std::string HexFileText(uint32_t address, const std::vector<uint8_t>& bytes) {
  std::string text = ":020000040000FA\r\n";
  char pair[4];
  for (size_t at = 0; at < bytes.size(); at += 16) {
    const size_t count = std::min<size_t>(16, bytes.size() - at);
    const uint32_t a = address + static_cast<uint32_t>(at);
    std::vector<uint8_t> record = {static_cast<uint8_t>(count), static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a), 0};
    record.insert(record.end(), bytes.begin() + at, bytes.begin() + at + count);
    uint8_t sum = 0;
    for (uint8_t b : record) sum = static_cast<uint8_t>(sum + b);
    record.push_back(static_cast<uint8_t>(-sum));
    text += ":";
    for (uint8_t b : record) {
      std::snprintf(pair, sizeof pair, "%02X", b);
      text += pair;
    }
    text += "\r\n";
  }
  return text + ":00000001FF";
}

// What the pages need of the main window, over a protocol object on the virtual module's
// command interface. Without Connect the host is not connected (null protocol).
class FakeCardHost : public CardHost {
 public:
  HIDVorlix4x20* CommandProtocol() const override { return command.protocol.get(); }
  void SwitchDeviceMode() override { ++switchRequests; }
  Prompter& Prompts() override { return prompts; }
  DialogRunner& Dialogs() override { return dialogs; }
  QFont TextFont() const override {
    QFont font("Sans");
    font.setPixelSize(26);
    return font;
  }

  // Opens the module's command interface; the protocol object initialises the display
  // (normal mode) or asks for the version (flasher mode) before this returns.
  void Connect(ModuleEmulator& module, Clock& clock) {
    ASSERT_TRUE(command.Connect(module, clock));
  }

  // The input-only interface, where the module reports keys and infrared codes.
  void ConnectInput(ModuleEmulator& module, Clock& clock) {
    ASSERT_TRUE(input.Connect(module, clock, 2));
  }

  std::string WorkFolder() override { return workFolder; }

  ScriptedPrompter prompts;
  FakeDialogRunner dialogs;
  int switchRequests = 0;
  std::string workFolder;

  VirtualModuleLink command;
  VirtualModuleLink input;
};

// A connected page host over a virtual module in the given mode, in a fresh working folder.
class CardTest : public ::testing::Test {
 protected:
  explicit CardTest(ModuleEmulator::Mode mode = ModuleEmulator::Mode::Normal) : module(clock, mode) {}

  void SetUp() override {
    host.Connect(module, clock);
    module.ClearReceivedReports();
  }

  // Lets queued calls from other threads run until done() holds (at most two seconds).
  static bool ProcessEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  TempDir dir;
  ManualClock clock;
  ModuleEmulator module;
  FakeCardHost host;
};
