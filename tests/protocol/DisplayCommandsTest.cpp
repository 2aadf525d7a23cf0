/*
 * Checks the reports HIDVorlix4x20 writes for its display and mode commands, in two parts. The
 * first part runs against a ScriptedBackend that records every write and answers through
 * ModuleReplies. The second part, on ModuleFixture, runs against the virtual module and checks
 * what ends up on its display, LEDs and mode. Constructing the protocol object already sends the
 * display set-up, so tests clear the recorded writes or compare the whole sequence.
 * ComposeScreenText is checked on its own for how it lays text out in four rows of 20.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hid/HIDDevice.h"
#include "protocol/HIDVorlix4x20.h"
#include "support/ManualClock.h"
#include "tests/common/TempDir.h"
#include "tests/protocol/ModuleFixture.h"
#include "tests/protocol/ScriptedBackend.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Written reports are compared at full report length: 64 for the normal interface, 37 for the boot
// loader, with zeros after the command bytes.
Bytes Padded(Bytes bytes, size_t length = 64) {
  bytes.resize(length, 0);
  return bytes;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Answers the size query and the mode-exit requests as the module does.
std::vector<Bytes> ModuleReplies(const Bytes& written) {
  // Any other command gets no reply, so the protocol object's wait for it runs out on the clock.
  switch (written[0]) {
    case 0xF6: return {{0xF6, 0x00, 0x04, 0x20, 0x01}};
    case 0xEF: return {{0xEF, 0x00}};
    case 0xFF: return {{0xFF, 0x00}};
    default: return {};
  }
}

class DisplayCommandsTest : public ::testing::Test {
 protected:
  // The responder is copied into the backend here, so a test that changes it must do so before
  // Connect. Each call replaces the backend and the channel. The protocol object's constructor
  // already writes the set-up reports.
  std::unique_ptr<HIDVorlix4x20> Connect(HidInterfaceInfo info = ScriptedBackend::NormalInterface(),
                                         int interfaceType = 0) {
    backend = std::make_unique<ScriptedBackend>(info);
    backend->SetResponder(responder);
    channel = std::make_unique<HIDDevice>(std::make_unique<HIDDescriptor>(info), *backend);
    return std::make_unique<HIDVorlix4x20>(interfaceType, channel.get(), 5000, clock);
  }

  TempDir dir;
  ManualClock clock;
  ScriptedBackend::Responder responder = ModuleReplies;
  std::unique_ptr<ScriptedBackend> backend;
  std::unique_ptr<HIDDevice> channel;
};

TEST_F(DisplayCommandsTest, InitialiseDisplayWithoutLcdIniSendsTheDefaultsAndTheBanner) {
  auto protocol = Connect();
  // Without lcd.ini: one default display set-up report, then the F1 and F6 queries, then LEDs off,
  // backlight 20 and contrast 255 (the same command bytes that SetLeds, SetBacklight and
  // SetContrast send below), then a row address and the text for each of the two banner rows.
  const std::vector<Bytes> expected = {
      Padded({0x94, 0x00, 0x07, 0x00, 0x32, 0x30, 0x00, 0x32, 0x30, 0x00, 0x32, 0x30, 0x00, 0x32, 0x38, 0x00,
              0x32, 0x06, 0x00, 0x32, 0x0C, 0x07, 0xD0, 0x01}),
      Padded({0xF1}),
      Padded({0xF6}),
      Padded({0x81, 0x00}),
      Padded({0x91, 20}),
      Padded({0x92, 255}),
      Padded({0x94, 0x00, 0x01, 0x00, 0x64, 0x80}),
      Padded(Concat({0x95, 0x01, 0x00, 0x01, 20}, Text("    QDX-PANEL-20    "))),
      Padded({0x94, 0x00, 0x01, 0x00, 0x64, 0xC0}),
      Padded(Concat({0x95, 0x01, 0x00, 0x01, 20}, Text("www.korvath.example "))),
  };
  EXPECT_EQ(backend->Writes(), expected);
  EXPECT_EQ(protocol->MaxStxSize(), 1024);
  EXPECT_EQ(protocol->StxSize(), 288);
  EXPECT_TRUE(protocol->LastWriteOk());
}

TEST_F(DisplayCommandsTest, InitialiseDisplaySendsOnlyTheDisplayLinesOfLcdIni) {
  // Comment, blank and $T lines are skipped, and so are the 81 and 92 lines; only the 94 and 95
  // lines are sent, in file order, in place of the default set-up report.
  dir.Write("lcd.ini",
            "# display set-up\r\n"
            "$T 100\r\n"
            "\r\n"
            "94 00 02 00 32 38 00 32 0C\r\n"
            "81 FF\r\n"
            "95 01 00 01 02 41 42\r\n"
            "92 10\r\n");
  auto protocol = Connect();
  std::vector<Bytes> writes = backend->Writes();
  ASSERT_GE(writes.size(), 3u);
  EXPECT_EQ(writes[0], Padded({0x94, 0x00, 0x02, 0x00, 0x32, 0x38, 0x00, 0x32, 0x0C}));
  EXPECT_EQ(writes[1], Padded({0x95, 0x01, 0x00, 0x01, 0x02, 0x41, 0x42}));
  EXPECT_EQ(writes[2], Padded({0xF1}));
  // The ten writes without lcd.ini, minus the one default set-up report, plus the two lines from
  // the file: 10 − 1 + 2 = 11.
  EXPECT_EQ(writes.size(), 11u);
}

TEST_F(DisplayCommandsTest, WriteTextAddressesTheRowAndSendsAtMostTwentyBytes) {
  struct Case {
    int8_t row;
    std::string text;
    uint32_t length;
    uint8_t address;
    std::string sent;
  };
  // Rows 7 and -1 fall back to row 0's address. A length of 0 sends the whole text, and any length
  // is cut to 20, so both 25-character texts send their first 20 bytes.
  const Case cases[] = {
      {0, "hello", 0, 0x80, "hello"},
      {1, "hello", 3, 0xC0, "hel"},
      {2, "abc", 0, 0x94, "abc"},
      {3, "x", 0, 0xD4, "x"},
      {7, "seven", 0, 0x80, "seven"},
      {-1, "minus", 0, 0x80, "minus"},
      {0, "abcdefghijklmnopqrstuvwxy", 0, 0x80, "abcdefghijklmnopqrst"},
      {1, "abcdefghijklmnopqrstuvwxy", 25, 0xC0, "abcdefghijklmnopqrst"},
      {2, "", 0, 0x94, ""},
  };
  auto protocol = Connect(ScriptedBackend::NormalInterface(), 2);
  for (const Case& c : cases) {
    // Only the two reports of this one call are compared, not the set-up writes or the earlier
    // cases' writes.
    backend->ClearWrites();
    protocol->WriteText(c.row, reinterpret_cast<const uint8_t*>(c.text.c_str()), c.length);
    const std::vector<Bytes> expected = {
        Padded({0x94, 0x00, 0x01, 0x00, 0x64, c.address}),
        Padded(Concat({0x95, 0x01, 0x00, 0x01, static_cast<uint8_t>(c.sent.size())}, Text(c.sent))),
    };
    EXPECT_EQ(backend->Writes(), expected) << c.text << " row " << int{c.row};
  }
}

TEST_F(DisplayCommandsTest, SingleReportCommands) {
  auto protocol = Connect(ScriptedBackend::NormalInterface(), 2);
  const uint8_t glyph[8] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};
  protocol->SetCustomChar(3, glyph);
  protocol->SetLeds(0xA5);
  protocol->SetBacklight(20);
  protocol->SetContrast(128);
  protocol->StartSplash();
  protocol->SendRaw(HArray{0x94, 0x00, 0x01, 0x00, 0x10, 0x01});
  const std::vector<Bytes> expected = {
      Padded({0x94, 0x00, 0x01, 0x00, 0x64, 0x58}),
      Padded({0x95, 0x01, 0x00, 0x01, 0x08, 0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F}),
      Padded({0x81, 0xA5}),
      Padded({0x91, 20}),
      Padded({0x92, 128}),
      Padded({0xC1, 0xFF}),
      Padded({0x94, 0x00, 0x01, 0x00, 0x10, 0x01}),
  };
  EXPECT_EQ(backend->Writes(), expected);
}

// With writes failing, SendRaw leaves the flag as it was, while SetContrast clears it.
TEST_F(DisplayCommandsTest, SendRawLeavesLastWriteOkAlone) {
  auto protocol = Connect(ScriptedBackend::NormalInterface(), 2);
  backend->SetWritesFail(true);
  protocol->SendRaw(HArray{0x92, 1});
  EXPECT_TRUE(protocol->LastWriteOk());
  protocol->SetContrast(1);
  EXPECT_FALSE(protocol->LastWriteOk());
}

TEST_F(DisplayCommandsTest, SwitchModeSendsTheExitRequestOfTheCurrentMode) {
  struct Case {
    HidInterfaceInfo info;
    Bytes expected;
  };
  const Case cases[] = {
      {ScriptedBackend::NormalInterface(), Padded({0xEF, 0x88, 0x13}, 64)},
      {ScriptedBackend::FlasherInterface(), Padded({0xFF, 0x88, 0x13}, 37)},
  };
  for (const Case& c : cases) {
    auto protocol = Connect(c.info, 2);
    // A version report first, so the test can see that SwitchMode resets the version to -1.
    protocol->OnReport(HArray{0xF1, 3, 1});
    backend->ClearWrites();
    protocol->SwitchMode();
    EXPECT_EQ(backend->Writes(), std::vector<Bytes>{c.expected});
    EXPECT_EQ(protocol->VersionMajor(), -1);
    EXPECT_EQ(protocol->VersionMinor(), -1);
    EXPECT_EQ(protocol->ReplyStatus(), 0);
    // The canned reply comes at once, so the manual clock never moves.
    EXPECT_EQ(clock.Now(), Clock::Duration(0)) << "the answer ends the wait";
  }
}

TEST_F(DisplayCommandsTest, SwitchModeWithoutAnswerGivesUpAfterFifteenSeconds) {
  // Set before Connect so the backend gets no responder; the exit request then goes unanswered.
  responder = nullptr;
  clock.SetRealGrace(std::chrono::milliseconds(50));
  auto protocol = Connect(ScriptedBackend::NormalInterface(), 2);
  protocol->SwitchMode();
  // Without an answer, ReplyStatus is -1 and the clock has run out the whole wait.
  EXPECT_EQ(clock.Now(), Clock::Duration(15005));
  EXPECT_EQ(protocol->ReplyStatus(), -1);
}

TEST(ComposeScreenTextTest, LaysTextOutInFourRows) {
  auto rows = [](const std::string& r0, const std::string& r1 = "", const std::string& r2 = "",
                 const std::string& r3 = "") {
    std::string out;
    for (const std::string& r : {r0, r1, r2, r3}) out += r + std::string(20 - r.size(), ' ');
    return out;
  };
  const std::string twenty = "abcdefghijklmnopqrst";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Expected: CR, LF and CRLF each end a row; a backslash before 0 to 7 becomes that byte; a
  // double backslash becomes one; any other backslash stays; text wraps at 20 characters; a break
  // after a full row still leaves an empty row; and anything past four rows is dropped. The result
  // is always 80 characters.
  const Case cases[] = {
      {"empty", "", rows("")},
      {"crlf and escape", "AB\r\nC\\1", rows("AB", std::string("C\x01", 2))},
      {"lf alone", "A\nB", rows("A", "B")},
      {"cr alone", "A\rB", rows("A", "B")},
      {"break at the start of a row", "\nX", rows("", "X")},
      {"row of exactly 20 then a break", twenty + "\r\nx", rows(twenty, "", "x")},
      {"long line wraps", twenty + "uv", rows(twenty, "uv")},
      {"backslash backslash", "a\\\\b", rows("a\\b")},
      {"backslash and 9", "\\9", rows("\\9")},
      {"backslash and 7", "\\7\\0", rows(std::string("\x07\x00", 2))},
      {"backslash at the end", "ab\\", rows("ab\\")},
      {"longer than 80", std::string(100, 'z'), std::string(80, 'z')},
      {"breaks beyond row 4 dropped", "1\n2\n3\n4\n5", rows("1", "2", "3", "4")},
  };
  for (const Case& c : cases) {
    std::string got = ComposeScreenText(c.text);
    EXPECT_EQ(got.size(), 80u) << c.name;
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

}  // namespace

// --- on the virtual module ---

namespace {

class ModuleDisplayTest : public ModuleFixture {};

TEST_F(ModuleDisplayTest, ConstructionShowsTheBannerAndSetsTheDefaults) {
  // The second pass writes lcd.ini first; the banner rows and the defaults must come out the same
  // either way.
  for (bool withIni : {false, true}) {
    if (withIni) dir.Write("lcd.ini", "# two lines, display on\n94 00 02 00 32 38 00 32 0C\n");
    Connect();
    EXPECT_EQ(module.DisplayRows()[0], "    QDX-PANEL-20    ") << withIni;
    EXPECT_EQ(module.DisplayRows()[1], "www.korvath.example ") << withIni;
    EXPECT_EQ(module.Leds(), 0);
    EXPECT_EQ(module.Backlight(), 20);
    EXPECT_EQ(module.Contrast(), 255);
    EXPECT_EQ(protocol->VersionMajor(), module.VersionMajor());
    EXPECT_EQ(protocol->VersionMinor(), module.VersionMinor());
    EXPECT_EQ(protocol->MaxStxSize(), 1024);
  }
}

TEST_F(ModuleDisplayTest, TextAndGlyphsReachTheDisplay) {
  Connect();
  std::string screen = ComposeScreenText("Hi \\1\r\nrow two");
  for (int8_t row = 0; row < 4; ++row) {
    // Each row gets its 20-byte slice of the composed 80-character screen.
    protocol->WriteText(row, reinterpret_cast<const uint8_t*>(screen.data() + 20 * row), 20);
  }
  const uint8_t glyph[8] = {0x04, 0x0E, 0x1F, 0x04, 0x04, 0x04, 0x04, 0x00};
  protocol->SetCustomChar(1, glyph);
  EXPECT_EQ(module.DisplayRows()[0], std::string("Hi \x01", 4) + std::string(16, ' '));
  EXPECT_EQ(module.DisplayRows()[1], "row two" + std::string(13, ' '));
  EXPECT_EQ(module.Glyphs()[1], (std::array<uint8_t, 8>{0x04, 0x0E, 0x1F, 0x04, 0x04, 0x04, 0x04, 0x00}));
}

// A strict module leaves the bus without answering its first mode exit and answers the
// second; either way the wait is over once it has left.
class StrictModeSwitchTest : public ModuleFixture {
 protected:
  StrictModeSwitchTest() : ModuleFixture(ModuleEmulator::Mode::Normal, ModuleProfile::Strict()) {}
};

TEST_F(StrictModeSwitchTest, SwitchModeMovesTheModuleToTheOtherMode) {
  Connect();
  Clock::Duration before = clock.Now();
  protocol->SwitchMode();
  // The strict module leaves without answering the first exit request; its leaving, not a timeout,
  // ends the wait well inside 100 ms.
  EXPECT_LT(clock.Now() - before, Clock::Duration(100)) << "no answer: the module's leaving ended the wait";
  EXPECT_EQ(protocol->VersionMajor(), -1);
  // Moves the clock on so the module finishes its mode change before the test reconnects.
  clock.Advance(Clock::Duration(6000));
  EXPECT_EQ(module.CurrentMode(), ModuleEmulator::Mode::Flasher);
  Connect();
  EXPECT_TRUE(protocol->IsFlasherMode());
  EXPECT_EQ(Received(0xF1).size(), 0u) << "the log was cleared after construction";

  before = clock.Now();
  protocol->SwitchMode();
  EXPECT_LT(clock.Now() - before, Clock::Duration(100)) << "the answer ended the wait";
  clock.Advance(Clock::Duration(6000));
  EXPECT_EQ(module.CurrentMode(), ModuleEmulator::Mode::Normal);
  Connect();
  EXPECT_FALSE(protocol->IsFlasherMode());
}

TEST_F(ModuleDisplayTest, InputOnlyInterfaceDeliversKeysAndInfrared) {
  Connect(2);
  module.PressKeys(3, 5);
  module.SendInfrared({0x12, 0x34});
  // The reports arrive on the channel's reader thread, so the test polls in real time, up to five
  // seconds, until both events are recorded.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sink.Events().size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(sink.Events(), (std::vector<RecordingSink::Event>{{false, EVENT_KEYS, 3, 5}, {false, EVENT_IR, 2, 0x12}}));
  // Nothing was written to the module, not even while the protocol object was being built on the
  // input-only interface.
  EXPECT_TRUE(module.ReceivedReports().empty());
}

}  // namespace
