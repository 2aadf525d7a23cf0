#include <gtest/gtest.h>

#include "emulator/ModuleFirmware.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sends a request as the host does, zero-padded to the mode's report length.
ModuleFirmware::Outcome Send(ModuleFirmware& firmware, Bytes request, bool pad = true) {
  if (pad) request.resize(static_cast<size_t>(firmware.ReportLength()), 0);
  return firmware.Handle(0, request.data(), request.size());
}

Bytes Concat(Bytes head, size_t fill, uint8_t value) {
  head.insert(head.end(), fill, value);
  return head;
}

struct AnswerCase {
  bool flasher;
  Bytes request;
  std::vector<Bytes> replies;  // unpadded
};

TEST(ModuleFirmware, AnswersEveryRequestAsTheHostExpects) {
  const AnswerCase cases[] = {
      // Both modes: version.
      {false, {0xF1}, {{0xF1, 3, 1}}},
      {true, {0xF1}, {{0xF1, 7, 0}}},
      // Splash size: maximum 1024, nothing stored.
      {false, {0xF6}, {{0xF6, 0x00, 0x04, 0x00, 0x00}}},
      // Mode exit, each in its own mode.
      {false, {0xEF, 0x88, 0x13}, {{0xEF, 0}}},
      {true, {0xFF, 0x88, 0x13}, {{0xFF, 0}}},
      // Display reports, LEDs, backlight, contrast and splash start are not answered.
      {false, {0x81, 0x55}, {}},
      {false, {0x91, 0x14}, {}},
      {false, {0x92, 0x80}, {}},
      {false, {0x94, 0x00, 0x01, 0x00, 0x32, 0x01}, {}},
      {false, {0x95, 0x01, 0x00, 0x01, 0x02, 'h', 'i'}, {}},
      {false, {0xC1, 0xFF}, {}},
      // Internal EEPROM: read and write, answered with 0x32.
      {false, {0xA3, 0x10, 0x00, 0x04}, {{0x32, 0x10, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}}},
      {false, {0xA4, 0x10, 0x00, 0x02, 0xAA, 0xBB}, {{0x32, 0x10, 0x00, 0x02, 0xAA, 0xBB}}},
      {false, {0xA4, 0xFF, 0x00, 0x01, 0x5A}, {{0x32, 0xFF, 0x00, 0x01, 0x5A}}},
      // Splash memory: erase, read, write.
      {false, {0xB2, 0x40, 0x00}, {{0xB2, 0x40, 0x00}}},
      {false, {0xB3, 0xC4, 0x03, 0x3C}, {Concat({0xB3, 0xC4, 0x03, 0x3C}, 60, 0xFF)}},
      {false, {0xB4, 0x00, 0x00, 0x01, 0x55}, {{0xB4, 0x00, 0x00, 0x01, 0x55}}},
      // Flash: erase, read, write above the boot block.
      {true, {0xF2, 0x00, 0x20, 0x00}, {{0xF2, 0x00, 0x20, 0x00}}},
      {true, {0xF3, 0x00, 0x60, 0x00, 0x20}, {Concat({0xF3, 0x00, 0x60, 0x00, 0x20}, 32, 0xFF)}},
      {true, {0xF4, 0xE0, 0x7F, 0x00, 0x02, 0x12, 0x34}, {{0xF4, 0xE0, 0x7F, 0x00, 0x02, 0x12, 0x34}}},
      // Refused requests: HID_ERROR, the request's id, the code.
      {false, {0xA4, 0xFF, 0x00, 0x02, 1, 2}, {{0x10, 0xA4, 6}}},        // past the EEPROM's end
      {false, {0xA3, 0x00, 0x01, 0x01}, {{0x10, 0xA3, 6}}},              // address 0x100
      {false, {0xA4, 0x00, 0x00, 0x00}, {{0x10, 0xA4, 2}}},              // no data
      {false, {0xA4, 0x00, 0x00, 0x3D}, {{0x10, 0xA4, 5}}},              // 61 bytes
      {false, {0xA3, 0x00, 0x00, 0x3D}, {{0x10, 0xA3, 5}}},
      {false, {0xB2, 0x00, 0x04}, {{0x10, 0xB2, 6}}},                    // splash address 1024
      {false, {0xB3, 0xF0, 0x03, 0x20}, {{0x10, 0xB3, 6}}},              // runs past 1024
      {true, {0xF2, 0x00, 0x10, 0x00}, {{0x10, 0xF2, 4}}},               // boot block: not erasable
      {true, {0xF4, 0xFF, 0x1F, 0x00, 0x01, 0x00}, {{0x10, 0xF4, 3}}},   // boot block: read-only
      {true, {0xF2, 0x00, 0x80, 0x00}, {{0x10, 0xF2, 6}}},               // 0x8000
      {true, {0xF4, 0xF0, 0x7F, 0x00, 0x20}, {{0x10, 0xF4, 6}}},         // runs past 0x8000
      {true, {0xF4, 0x00, 0x20, 0x00, 0x21}, {{0x10, 0xF4, 5}}},         // 33 bytes
      {true, {0xF3, 0x00, 0x20, 0x00, 0x21}, {{0x10, 0xF3, 5}}},
      {false, {0x94, 0x00, 21}, {{0x10, 0x94, 7}}},                      // 21 instructions do not fit
      {false, {0x95, 0x01, 0x00, 0x01, 60}, {{0x10, 0x95, 8}}},          // 60 data bytes do not fit
      // Requests the running firmware does not know.
      {false, {0xFF, 0x88, 0x13}, {{0x10, 0xFF, 7}}},
      {false, {0xF2, 0x00, 0x20, 0x00}, {{0x10, 0xF2, 7}}},
      {false, {0xA1, 0x00, 0x00, 0x04}, {{0x10, 0xA1, 7}}},              // memory type 1: none here
      {false, {0x04}, {{0x10, 0x04, 7}}},
      {true, {0xEF, 0x88, 0x13}, {{0x10, 0xEF, 7}}},
      {true, {0xF6}, {{0x10, 0xF6, 7}}},
      {true, {0x94, 0x00, 0x01, 0x00, 0x32, 0x01}, {{0x10, 0x94, 7}}},
      {true, {0xB3, 0x00, 0x00, 0x04}, {{0x10, 0xB3, 7}}},
  };
  for (const AnswerCase& c : cases) {
    ModuleFirmware firmware;
    firmware.SetFlasher(c.flasher);
    SCOPED_TRACE(testing::Message() << (c.flasher ? "flasher" : "normal") << " request " << std::hex
                                    << int{c.request[0]} << " " << int{c.request.size() > 1 ? c.request[1] : 0});
    EXPECT_EQ(Send(firmware, c.request).replies, c.replies);
  }
}

TEST(ModuleFirmware, RequestsTooShortForTheirHeaderMissAParameter) {
  ModuleFirmware normal;
  EXPECT_EQ(Send(normal, {0xA4, 0x00, 0x00}, false).replies, (std::vector<Bytes>{{0x10, 0xA4, 1}}));
  EXPECT_EQ(Send(normal, {0x91}, false).replies, (std::vector<Bytes>{{0x10, 0x91, 1}}));
  // Data announced but not sent.
  EXPECT_EQ(Send(normal, {0xB4, 0x00, 0x00, 0x04, 1, 2}, false).replies, (std::vector<Bytes>{{0x10, 0xB4, 8}}));
  ModuleFirmware flasher;
  flasher.SetFlasher(true);
  EXPECT_EQ(Send(flasher, {0xF2, 0x00, 0x20}, false).replies, (std::vector<Bytes>{{0x10, 0xF2, 1}}));
}

TEST(ModuleFirmware, StoredSplashSizeComesFromTheImageHeader) {
  struct Case {
    Bytes header;
    uint16_t size;
  };
  const Case cases[] = {
      {{0xFF, 0xFF}, 0},     // erased
      {{0x20, 0x01}, 288},
      {{0x21, 0x00}, 33},
      {{0xFD, 0x03}, 1021},  // 2 + 1021 + 1 fills the memory
      {{0xFE, 0x03}, 0},     // would not fit
  };
  for (const Case& c : cases) {
    ModuleFirmware firmware;
    firmware.Splash().Put(0, c.header);
    Bytes expected{0xF6, 0x00, 0x04, static_cast<uint8_t>(c.size & 0xFF), static_cast<uint8_t>(c.size >> 8)};
    EXPECT_EQ(Send(firmware, {0xF6}).replies, (std::vector<Bytes>{expected})) << c.size;
  }
}

TEST(ModuleFirmware, FlashNeedsItsEraseBeforeItTakesNewData) {
  ModuleFirmware firmware;
  firmware.SetFlasher(true);
  // Over the factory firmware, programming only clears bits.
  Bytes before = firmware.Flash().Get(0x2040, 2);
  Send(firmware, {0xF4, 0x40, 0x20, 0x00, 0x02, 0x0F, 0xF0});
  EXPECT_EQ(firmware.Flash().Get(0x2040, 2), (Bytes{static_cast<uint8_t>(before[0] & 0x0F), static_cast<uint8_t>(before[1] & 0xF0)}));
  // An erase address names the whole 64-byte block that holds it, and no other.
  Bytes neighbours = firmware.Flash().Get(0x2000, 64);
  Send(firmware, {0xF2, 0x47, 0x20, 0x00});
  EXPECT_EQ(firmware.Flash().Get(0x2040, 64), Bytes(64, 0xFF));
  EXPECT_EQ(firmware.Flash().Get(0x2000, 64), neighbours);
  EXPECT_NE(firmware.Flash().Get(0x2080, 1), Bytes{0xFF});
  Send(firmware, {0xF4, 0x40, 0x20, 0x00, 0x02, 0x12, 0x34});
  EXPECT_EQ(firmware.Flash().Get(0x2040, 2), (Bytes{0x12, 0x34}));
  // The boot block stays as it was, whatever is asked.
  Bytes boot = firmware.Flash().Get(0, 0x2000);
  Send(firmware, {0xF2, 0xC0, 0x1F, 0x00});
  Send(firmware, {0xF4, 0x00, 0x00, 0x00, 0x01, 0x00});
  EXPECT_EQ(firmware.Flash().Get(0, 0x2000), boot);
}

TEST(ModuleFirmware, SplashMemoryBehavesLikeFlashAndEepromDoesNot) {
  ModuleFirmware firmware;
  Send(firmware, {0xB4, 0x00, 0x00, 0x01, 0x0F});
  Send(firmware, {0xB4, 0x00, 0x00, 0x01, 0xF0});
  EXPECT_EQ(firmware.Splash().Get(0, 1), Bytes{0x00});
  Send(firmware, {0xA4, 0x00, 0x00, 0x01, 0x0F});
  Send(firmware, {0xA4, 0x00, 0x00, 0x01, 0xF0});
  EXPECT_EQ(firmware.Eeprom().Get(0, 1), Bytes{0xF0});
}

TEST(ModuleFirmware, ModeExitAsksToLeaveTheBus) {
  ModuleFirmware firmware;
  EXPECT_TRUE(Send(firmware, {0xEF, 0x88, 0x13}).leaveBus);
  EXPECT_FALSE(Send(firmware, {0xF1}).leaveBus);
}

TEST(ModuleFirmware, LedsBacklightAndContrast) {
  ModuleFirmware firmware;
  Send(firmware, {0x81, 0xA5});
  Send(firmware, {0x92, 0x33});
  EXPECT_TRUE(Send(firmware, {0x91, 0x07}).visibleChange);
  EXPECT_EQ(firmware.leds, 0xA5);
  EXPECT_EQ(firmware.backlight, 7);
  EXPECT_EQ(firmware.contrast, 0x33);
  Send(firmware, {0x91, 0xC8});
  EXPECT_EQ(firmware.backlight, 20);
}

TEST(ModuleFirmware, KeysAndInfraredReports) {
  EXPECT_EQ(ModuleFirmware::KeysReport(3, 0), (Bytes{0x11, 3, 0}));
  EXPECT_EQ(ModuleFirmware::InfraredReport({0xA1, 0xB2}), (Bytes{0x21, 2, 0xA1, 0xB2}));
  // A code longer than a report carries is cut to fit.
  Bytes longCode(100, 0x42);
  EXPECT_EQ(ModuleFirmware::InfraredReport(longCode).size(), 64u);
  EXPECT_EQ(ModuleFirmware::InfraredReport(longCode)[1], 62);
}

}  // namespace
