#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "emulator/DisplayController.h"
#include "emulator/ModuleMemory.h"

// What runs inside the module: the display firmware (normal mode) or the boot loader
// (flasher mode). It takes one output report of the host and says what the module
// answers; the wire, timing and presence are ModuleEmulator's business.
class ModuleFirmware {
 public:
  using Report = std::vector<uint8_t>;

  // Module error codes carried by HID_ERROR (byte 2).
  enum ErrorCode : uint8_t {
    kParameterMissing = 1,
    kDataMissing = 2,
    kBlockReadOnly = 3,
    kBlockNotErasable = 4,
    kBlockTooBig = 5,
    kSectionOverflow = 6,
    kInvalidCommandLength = 7,
    kInvalidDataLength = 8,
  };

  // The reports that change what the display shows (LEDs, backlight, contrast, controller
  // instructions and data); the splash player replays exactly these.
  static bool IsDisplayReport(uint8_t id) {
    return id == 0x81 || id == 0x91 || id == 0x92 || id == 0x94 || id == 0x95;
  }

  static constexpr uint8_t kHidError = 0x10;
  static constexpr uint8_t kKeysReport = 0x11;
  static constexpr uint8_t kInfraredReport = 0x21;
  static constexpr uint32_t kFlashSize = 0x8000;
  static constexpr uint32_t kBootBlockEnd = 0x2000;
  static constexpr uint32_t kEepromSize = 256;
  static constexpr uint32_t kSplashSize = 1024;
  static constexpr uint32_t kEraseBlock = 64;
  static constexpr int kNormalReportLength = 64;
  static constexpr int kFlasherReportLength = 37;

  struct Outcome {
    std::vector<Report> replies;  // on the interface the request came in on
    bool leaveBus = false;        // the mode switch: restart into the other mode
    bool visibleChange = false;   // display, LEDs, backlight or contrast changed
    bool startSplash = false;     // 0xC1: play the stored splash from its start
    bool hostDisplay = false;     // the host drives the display itself (LEDs, backlight, contrast, LCD)
  };

  ModuleFirmware();

  // One output report received on interface `index`.
  Outcome Handle(int index, const uint8_t* data, size_t length);

  // Input reports that the user's actions at the module send on the input-only interface.
  static Report KeysReport(int firstKey, int secondKey);
  static Report InfraredReport(const std::vector<uint8_t>& code);

  // A fresh start of the firmware, as after power-up or a restart: the display, LEDs,
  // backlight and contrast go back to their power-up values; the memories keep.
  void PowerUp();

  // ignoreUnknown: requests the running firmware does not know get no answer instead of
  // HID_ERROR 7. echoFromMemory: a write's echo carries what the memory now holds.
  // flashEnd: flash at or above it does not exist.
  void Configure(bool ignoreUnknown, bool echoFromMemory, uint32_t flashEnd);

  bool Flasher() const { return flasher; }
  void SetFlasher(bool on) { flasher = on; }
  int ReportLength() const { return flasher ? kFlasherReportLength : kNormalReportLength; }
  uint8_t VersionMajor() const { return flasher ? 0 : 1; }
  uint8_t VersionMinor() const { return flasher ? 7 : 3; }
  // The content length from the header of the image in splash memory; 0 when the
  // memory is erased or the header cannot be an image's.
  uint16_t StoredSplashSize() const;

  ModuleMemory& Flash() { return flash; }
  ModuleMemory& Eeprom() { return eeprom; }
  ModuleMemory& Splash() { return splash; }
  const ModuleMemory& Flash() const { return flash; }
  const ModuleMemory& Eeprom() const { return eeprom; }
  const ModuleMemory& Splash() const { return splash; }
  DisplayController& Display() { return display; }
  const DisplayController& Display() const { return display; }

  uint8_t leds = 0;
  int backlight = 20;
  int contrast = 128;

 private:
  Outcome HandleNormal(const uint8_t* data, size_t length);
  Outcome HandleFlasher(const uint8_t* data, size_t length);
  Outcome LcdCommand(const uint8_t* data, size_t length);
  Outcome LcdData(const uint8_t* data, size_t length);
  // Memory requests. addressBytes is 2 or 3; replyId is the id the answer carries.
  Outcome Erase(ModuleMemory& memory, const uint8_t* data, size_t length, int addressBytes);
  Outcome Write(ModuleMemory& memory, const uint8_t* data, size_t length, int addressBytes, uint8_t replyId);
  Outcome Read(const ModuleMemory& memory, const uint8_t* data, size_t length, int addressBytes,
               uint8_t replyId);
  int MaxBlock() const { return flasher ? 32 : 60; }

  static Outcome Error(uint8_t requestId, ErrorCode code);
  static Outcome Reply(Report report);

  // The range lies (partly) in flash past its end.
  bool PastEnd(const ModuleMemory& memory, uint32_t address, uint32_t count) const;
  // A request the running firmware does not know.
  Outcome Unknown(uint8_t id) const;

  bool flasher = false;
  bool ignoreUnknown = false;
  bool echoFromMemory = false;
  uint32_t flashEnd = kFlashSize;
  ModuleMemory flash;
  ModuleMemory eeprom;
  ModuleMemory splash;
  DisplayController display;
};
