/*
 * Turns one host output report into an Outcome: the replies the module sends back, plus flags that
 * tell the caller to leave the bus, redraw, start the splash or treat the display as host-driven.
 * Handle picks the normal-mode or flasher-mode dispatcher from the flasher flag. Both dispatchers
 * send memory requests through the shared Erase, Write and Read helpers, which differ only in
 * address width (two bytes in normal mode, three for flash) and reply id. Errors come back as
 * three-byte reports: 0x10, the request id and a code. Configure sets whether unknown requests get
 * an answer, how write echoes are built and where flash ends.
 */
#include "emulator/ModuleFirmware.h"

#include <algorithm>

namespace {
// Output report ids the module knows.
constexpr uint8_t kLedState = 0x81;
constexpr uint8_t kBacklight = 0x91;
constexpr uint8_t kContrast = 0x92;
constexpr uint8_t kLcdCommand = 0x94;
constexpr uint8_t kLcdData = 0x95;
constexpr uint8_t kSplashStart = 0xC1;
constexpr uint8_t kGetVersion = 0xF1;
constexpr uint8_t kGetMaxStxSize = 0xF6;
constexpr uint8_t kReadEeprom = 0xA3;
constexpr uint8_t kWriteEeprom = 0xA4;
constexpr uint8_t kEraseSplash = 0xB2;
constexpr uint8_t kReadSplash = 0xB3;
constexpr uint8_t kWriteSplash = 0xB4;
constexpr uint8_t kEraseFlash = 0xF2;
constexpr uint8_t kReadFlash = 0xF3;
constexpr uint8_t kWriteFlash = 0xF4;
constexpr uint8_t kExitKeyboard = 0xEF;
constexpr uint8_t kExitFlasher = 0xFF;
// Input report id of the internal EEPROM's answers.
constexpr uint8_t kIntEeData = 0x32;

constexpr int kMaxBacklight = 20;

// Reads the little-endian address that follows the id byte: with three address bytes, {0xF3, 0x00,
// 0x60, 0x00} gives 0x006000. The caller has already checked that length covers these bytes.
uint32_t Address(const uint8_t* data, int addressBytes) {
  uint32_t address = 0;
  for (int i = 0; i < addressBytes; ++i) address |= uint32_t{data[1 + i]} << (8 * i);
  return address;
}
}  // namespace

ModuleFirmware::ModuleFirmware()
    : flash(kFlashSize, kEraseBlock, kBootBlockEnd), eeprom(kEepromSize, 0), splash(kSplashSize, kEraseBlock) {
  // A module as it leaves the factory: a boot loader and a firmware in flash, the rest
  // of the flash, the EEPROM and the splash memory erased.
  std::vector<uint8_t> image(0x6000);
  // A linear congruential sequence fills the first 0x6000 bytes (boot block and firmware) with
  // fixed pseudo-random content, so every construction yields the same image. Put is used because
  // it ignores the read-only boot block that Program would refuse.
  uint32_t seed = 0x2F6E2B1u;
  for (uint8_t& b : image) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  flash.Put(0, image);
  // The flasher flag keeps its default of false, so a newly built module starts in normal mode.
  PowerUp();
}

void ModuleFirmware::Configure(bool ignore, bool echo, uint32_t end) {
  ignoreUnknown = ignore;
  echoFromMemory = echo;
  // Clamped to the flash size: an end of 0x10000 becomes 0x8000.
  flashEnd = std::min(end, kFlashSize);
}

ModuleFirmware::Outcome ModuleFirmware::Unknown(uint8_t id) const {
  // An empty Outcome means no reply at all; otherwise the request is refused with code 7, the same
  // code a malformed LCD command gets.
  if (ignoreUnknown) return {};
  return Error(id, kInvalidCommandLength);
}

void ModuleFirmware::PowerUp() {
  // Flasher mode and the settings made by Configure are left untouched as well.
  display.Reset();
  leds = 0;
  backlight = kMaxBacklight;
  contrast = 128;
}

uint16_t ModuleFirmware::StoredSplashSize() const {
  std::vector<uint8_t> header = splash.Get(0, 2);
  // The first two bytes are a little-endian content length. An erased memory reads 0xFF 0xFF, that
  // is 65535, which fails the bound and yields 0. A length of 1021 fills the 1024 bytes exactly,
  // while 1022 already gives 0.
  uint32_t length = header[0] | (header[1] << 8);
  // An image is its header, L content bytes and the end marker.
  if (length + 3 > kSplashSize) return 0;
  return static_cast<uint16_t>(length);
}

ModuleFirmware::Report ModuleFirmware::KeysReport(int firstKey, int secondKey) {
  // Key numbers are truncated to one byte each; no range check is made.
  return {kKeysReport, static_cast<uint8_t>(firstKey), static_cast<uint8_t>(secondKey)};
}

ModuleFirmware::Report ModuleFirmware::InfraredReport(const std::vector<uint8_t>& code) {
  // The code is capped at 62 bytes so that id, count and code fit a 64-byte normal report; a
  // 70-byte code is sent as its first 62 bytes with count 62.
  size_t n = std::min<size_t>(code.size(), kNormalReportLength - 2);
  Report report(2 + n);
  report[0] = kInfraredReport;
  report[1] = static_cast<uint8_t>(n);
  std::copy_n(code.begin(), n, report.begin() + 2);
  return report;
}

ModuleFirmware::Outcome ModuleFirmware::Error(uint8_t requestId, ErrorCode code) {
  // The reply carries the id of the refused request, so the host can tell which of its reports
  // failed.
  return Reply({kHidError, requestId, code});
}

ModuleFirmware::Outcome ModuleFirmware::Reply(Report report) {
  Outcome outcome;
  outcome.replies.push_back(std::move(report));
  return outcome;
}

ModuleFirmware::Outcome ModuleFirmware::Handle(int index, const uint8_t* data, size_t length) {
  // Only the command interface takes commands; the small third interface has no use in
  // this module and what arrives there is ignored.
  if (index != 0 || length == 0 || data == nullptr) return {};
  return flasher ? HandleFlasher(data, length) : HandleNormal(data, length);
}

ModuleFirmware::Outcome ModuleFirmware::HandleNormal(const uint8_t* data, size_t length) {
  uint8_t id = data[0];
  // needs(n) is true when the report holds at least n bytes, the id included.
  auto needs = [&](size_t n) { return length >= n; };
  switch (id) {
    case kLedState:
    case kBacklight:
    case kContrast: {
      // These three requests get no reply at all; a missing value byte is their only failure.
      // visibleChange is set even when the value does not change.
      if (!needs(2)) return Error(id, kParameterMissing);
      Outcome outcome;
      outcome.visibleChange = true;
      outcome.hostDisplay = true;
      if (id == kLedState) leds = data[1];
      // Values above 20 are clamped: 200 sets the backlight to 20.
      if (id == kBacklight) backlight = std::min<int>(data[1], kMaxBacklight);
      if (id == kContrast) contrast = data[1];
      return outcome;
    }
    case kLcdCommand:
      return LcdCommand(data, length);
    case kLcdData:
      return LcdData(data, length);
    // Only the flag is set here; playing the splash is left to the caller.
    case kSplashStart: {
      Outcome outcome;
      outcome.startSplash = true;
      return outcome;
    }
    case kGetVersion:
      // Minor comes before major: the reply is {0xF1, 3, 1} in normal mode and {0xF1, 7, 0} in
      // flasher mode.
      return Reply({kGetVersion, VersionMinor(), VersionMajor()});
    case kGetMaxStxSize: {
      // The reply gives the capacity, then the stored content length, both little-endian: a
      // capacity of 1024 gives the bytes 0x00, 0x04.
      uint16_t stored = StoredSplashSize();
      return Reply({kGetMaxStxSize, kSplashSize & 0xFF, kSplashSize >> 8, static_cast<uint8_t>(stored & 0xFF),
                    static_cast<uint8_t>(stored >> 8)});
    }
    case kReadEeprom:
      // EEPROM reads and writes answer with input id 0x32, not the request id, while splash
      // requests echo their own id.
      return Read(eeprom, data, length, 2, kIntEeData);
    case kWriteEeprom:
      return Write(eeprom, data, length, 2, kIntEeData);
    case kEraseSplash:
      return Erase(splash, data, length, 2);
    case kReadSplash:
      return Read(splash, data, length, 2, kReadSplash);
    case kWriteSplash:
      return Write(splash, data, length, 2, kWriteSplash);
    case kExitKeyboard: {
      // Acknowledged with {0xEF, 0} in the same outcome that sets leaveBus.
      Outcome outcome = Reply({kExitKeyboard, 0});
      outcome.leaveBus = true;
      return outcome;
    }
    default:
      // Unknown here: the boot loader's requests, memory type 1 (this module has no
      // external EEPROM) and anything else.
      return Unknown(id);
  }
}

// Flasher mode knows only version, flash erase, read and write, and exit. Its flash requests carry
// three address bytes, and MaxBlock caps their blocks at 32 bytes.
ModuleFirmware::Outcome ModuleFirmware::HandleFlasher(const uint8_t* data, size_t length) {
  uint8_t id = data[0];
  switch (id) {
    case kGetVersion:
      return Reply({kGetVersion, VersionMinor(), VersionMajor()});
    case kEraseFlash:
      return Erase(flash, data, length, 3);
    case kReadFlash:
      return Read(flash, data, length, 3, kReadFlash);
    case kWriteFlash:
      return Write(flash, data, length, 3, kWriteFlash);
    case kExitFlasher: {
      Outcome outcome = Reply({kExitFlasher, 0});
      outcome.leaveBus = true;
      return outcome;
    }
    default:
      return Unknown(id);
  }
}

ModuleFirmware::Outcome ModuleFirmware::LcdCommand(const uint8_t* data, size_t length) {
  // Layout: the id, one byte, the count, then count triples whose third byte is the instruction.
  // The length check keeps every read in bounds: count 2 needs length 9 and reads bytes 5 and 8.
  if (length < 3) return Error(data[0], kParameterMissing);
  size_t count = data[2];
  if (3 + 3 * count > length) return Error(data[0], kInvalidCommandLength);
  // The waits are the controller's settling times; the model needs none.
  for (size_t k = 0; k < count; ++k) display.Instruction(data[5 + 3 * k]);
  Outcome outcome;
  // A count of zero still sets hostDisplay but reports no visible change.
  outcome.visibleChange = count > 0;
  outcome.hostDisplay = true;
  return outcome;
}

ModuleFirmware::Outcome ModuleFirmware::LcdData(const uint8_t* data, size_t length) {
  // Layout: the id, three bytes, the count at byte 4, then count data bytes from byte 5; count 3
  // needs length 8.
  if (length < 5) return Error(data[0], kParameterMissing);
  size_t count = data[4];
  if (5 + count > length) return Error(data[0], kInvalidDataLength);
  for (size_t k = 0; k < count; ++k) display.Data(data[5 + k]);
  Outcome outcome;
  outcome.visibleChange = count > 0;
  outcome.hostDisplay = true;
  return outcome;
}

namespace {
// Any result other than ReadOnly (here OutOfRange) maps to code 6. ReadOnly maps to the code the
// caller passes, which is 4 for erase and 3 for write.
ModuleFirmware::ErrorCode RangeError(ModuleMemory::Result result, ModuleFirmware::ErrorCode readOnlyCode) {
  return result == ModuleMemory::Result::ReadOnly ? readOnlyCode : ModuleFirmware::kSectionOverflow;
}
}  // namespace

bool ModuleFirmware::PastEnd(const ModuleMemory& memory, uint32_t address, uint32_t count) const {
  // Applies only to flash, which is recognised by object identity. The check is written as count >
  // flashEnd - address, after address < flashEnd, so no sum can wrap: with flashEnd 0x6000,
  // address 0x5FF0 and count 32 fail because only 16 bytes remain.
  return &memory == &flash && (address >= flashEnd || count > flashEnd - address);
}

ModuleFirmware::Outcome ModuleFirmware::Erase(ModuleMemory& memory, const uint8_t* data, size_t length,
                                              int addressBytes) {
  // The request is the id, then the address, and the reply echoes exactly these bytes. The whole
  // erase block holding the address is cleared, so address 0x2041 erases 0x2040 to 0x207F.
  size_t header = 1 + addressBytes;
  if (length < header) return Error(data[0], kParameterMissing);
  uint32_t address = Address(data, addressBytes);
  // A count of 1 only checks that the address itself lies below flashEnd.
  if (PastEnd(memory, address, 1)) return Error(data[0], kSectionOverflow);
  ModuleMemory::Result result = memory.Erase(address);
  // A flash address inside the boot block (below 0x2000) gives code 4; an address beyond the
  // memory gives code 6.
  if (result != ModuleMemory::Result::Ok) return Error(data[0], RangeError(result, kBlockNotErasable));
  return Reply(Report(data, data + header));
}

ModuleFirmware::Outcome ModuleFirmware::Write(ModuleMemory& memory, const uint8_t* data, size_t length,
                                              int addressBytes, uint8_t replyId) {
  size_t header = 2 + addressBytes;  // id, address, count
  if (length < header) return Error(data[0], kParameterMissing);
  // The checks run in order: header present, count nonzero, count within MaxBlock (60 in normal
  // mode, 32 in flasher mode), then data present. A count of 100 is therefore refused as too big
  // before the data length is looked at.
  uint32_t count = data[header - 1];
  if (count == 0) return Error(data[0], kDataMissing);
  if (count > static_cast<uint32_t>(MaxBlock())) return Error(data[0], kBlockTooBig);
  if (header + count > length) return Error(data[0], kInvalidDataLength);
  uint32_t address = Address(data, addressBytes);
  if (PastEnd(memory, address, count)) return Error(data[0], kSectionOverflow);
  // On flash, programming ANDs into the existing bits, so writing without a prior erase changes
  // what ends up stored.
  ModuleMemory::Result result = memory.Program(address, data + header, count);
  if (result != ModuleMemory::Result::Ok) return Error(data[0], RangeError(result, kBlockReadOnly));
  // The echo is the request with its id replaced. With echoFromMemory its data part is overwritten
  // by what memory now holds: 0xF0 written over 0x3C on flash echoes 0x30.
  Report echo(data, data + header + count);
  echo[0] = replyId;
  if (echoFromMemory) {
    std::vector<uint8_t> held = memory.Get(address, count);
    std::copy(held.begin(), held.end(), echo.begin() + static_cast<std::ptrdiff_t>(header));
  }
  return Reply(std::move(echo));
}

ModuleFirmware::Outcome ModuleFirmware::Read(const ModuleMemory& memory, const uint8_t* data, size_t length,
                                             int addressBytes, uint8_t replyId) {
  size_t header = 2 + addressBytes;
  if (length < header) return Error(data[0], kParameterMissing);
  uint32_t count = data[header - 1];
  // Unlike Write, a count of 0 is accepted and returns just the echoed header.
  if (count > static_cast<uint32_t>(MaxBlock())) return Error(data[0], kBlockTooBig);
  std::vector<uint8_t> bytes;
  uint32_t address = Address(data, addressBytes);
  if (PastEnd(memory, address, count)) return Error(data[0], kSectionOverflow);
  ModuleMemory::Result result = memory.Read(address, count, bytes);
  // A memory read can only fail by being out of range, since reads ignore the read-only block, so
  // the code is always 6.
  if (result != ModuleMemory::Result::Ok) return Error(data[0], kSectionOverflow);
  Report reply(data, data + header);
  reply[0] = replyId;
  // The reply is the request's address and count under the reply id, followed by the bytes read.
  reply.insert(reply.end(), bytes.begin(), bytes.end());
  return Reply(std::move(reply));
}
