/*
 * Drives one module interface over its HID channel. Output reports go out through Write, which
 * records whether the last write succeeded. Input reports arrive on the reader thread in OnReport:
 * keys, IR and version replies become events for the sink, and command replies are published
 * through replySignal. Exchange sends a request and waits there for a matching reply, for the
 * module's loss or for kReplyTimeout. Memory operations hold operationLock and lend themselves to
 * MemoryProgrammer through a ProgrammerLink, then raise a done or failed event. ComposeScreenText
 * lays text out on the 4 by 20 screen.
 */
#include "protocol/HIDVorlix4x20.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "hid/HIDDevice.h"
#include "protocol/DisplayReports.h"
#include "protocol/MemoryLayout.h"
#include "protocol/MemoryProgrammer.h"
#include "protocol/ReplyRule.h"
#include "support/Trace.h"
#include "support/TxFile.h"

namespace {

// How many open-and-initialise rounds the constructor tries before it keeps whatever state the
// last round left.
constexpr int kConstructionAttempts = 5;
constexpr Clock::Duration kRetrySleep{1000};

constexpr const char* kBannerRow0 = "    QDX-PANEL-20    ";
constexpr const char* kMakerAddress = "www.korvath.example";

// Byte i of a report, 0 where the report is too short: input reports may be any length.
uint8_t At(const HArray& report, uint32_t i) { return i < report.Size() ? report.Data()[i] : 0; }

// The extra space goes on the right: "abc" in a width of 20 gets 8 spaces before it and 9 after.
// Text that is too long is cut to the width.
std::string Centred(const std::string& text, size_t width) {
  if (text.size() >= width) return text.substr(0, width);
  size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
}

}  // namespace

HIDVorlix4x20::HIDVorlix4x20(int32_t interfaceType, HIDDevice* channel, int32_t switchTimeout, Clock& clock)
    : HIDInterface(channel), interfaceType(interfaceType), switchTimeout(switchTimeout), clock(clock) {
  // Attaching before the first request means replies to the version and initialisation reports
  // reach this object.
  Attach();
  if (channel) {
    Trace(0, "HID device %s %s opened (type=%d)\n", channel->Descriptor().Manufacturer().c_str(),
          channel->Descriptor().Product().c_str(), interfaceType);
  } else {
    Trace(0, "HID device could not be opened (type=%d)\n", interfaceType);
  }
  for (int attempt = 0; attempt < kConstructionAttempts; ++attempt) {
    if (IsFlasherMode()) {
      for (int i = 0; i < 5; ++i) RequestVersion();
    } else if (interfaceType == 0) {
      InitialiseDisplay();
    }
    // Success is judged only by the most recent Write, that is, the last report of this round.
    if (lastWriteOk.load(std::memory_order_acquire)) break;
    if (attempt + 1 == kConstructionAttempts) break;
    // Each retry closes the channel, sleeps, and reopens it; ReopenChannel also clears deviceGone.
    CloseChannel();
    clock.Sleep(kRetrySleep);
    ReopenChannel();
  }
}

HIDVorlix4x20::~HIDVorlix4x20() {
  // No delivery may reach the object while its members go.
  Detach();
  channel = nullptr;
  replySignal.Publish([this] { replyStatus.store(0, std::memory_order_release); });
}

// --- core ---

void HIDVorlix4x20::SetEventSink(HIDGraphics* sink) {
  // Memory operations hold operationLock for their whole run, so the sink cannot change during
  // one. Reader threads read it through the atomic without the lock.
  std::lock_guard<HLock> guard(operationLock);
  eventSink.store(sink, std::memory_order_release);
}

bool HIDVorlix4x20::IsFlasherMode() const {
  return channel && channel->Descriptor().ProductId() == MODULE_PRODUCT_ID_FLASHER;
}

// A channel that reported its module gone closes right after: it counts as closed already.
bool HIDVorlix4x20::IsOpen() const {
  return channel && channel->IsOpen() && !deviceGone.load(std::memory_order_acquire);
}

void HIDVorlix4x20::CloseChannel() {
  if (channel) channel->Close();
}

void HIDVorlix4x20::ReopenChannel() {
  // Cleared before reopening, so that a loss reported on the old channel does not mark the new one
  // as gone.
  deviceGone.store(false, std::memory_order_release);
  if (channel) channel->Open();
}

bool HIDVorlix4x20::Write(const HArray& report) {
  bool ok = channel && channel->WriteReport(report);
  // Stored even when there is no channel, so that case counts as a failed write.
  lastWriteOk.store(ok, std::memory_order_release);
  return ok;
}

void HIDVorlix4x20::RequestVersion() {
  if (!channel) return;
  // No wait for this reply: OnReport stores the version and raises EVENT_VERSION.
  Write(HArray{HID_REPORT_GET_VERSION_1});
}

void HIDVorlix4x20::RequestMaxStxSize() {
  if (!channel) return;
  int32_t status;
  // The status is discarded; OnReport stores the sizes from the reply in maxStxSize and stxSize.
  Exchange(HArray{HID_REPORT_GET_MAX_STX_SIZE}, &status);
}

bool HIDVorlix4x20::Exchange(const HArray& request, int32_t* status, HArray* reply) {
  uint64_t serial = 0;
  // The serial is taken and awaited is set in one step, before the write. A reply that arrives
  // before the wait begins has already moved replySerial, so it is not missed. replyStatus -1
  // marks the request as pending.
  replySignal.Publish([&] {
    std::lock_guard<std::mutex> guard(replyMutex);
    serial = replySerial;
    awaited = request;
    replyStatus.store(-1, std::memory_order_release);
  });
  // A failed write skips the wait, so Exchange returns false at once.
  bool answered = Write(request) && WaitForReply(serial, status, reply);
  // From here on a reply to this request is a late one: it answers nothing.
  std::lock_guard<std::mutex> guard(replyMutex);
  awaited = HArray{};
  return answered;
}

bool HIDVorlix4x20::WaitForReply(uint64_t serial, int32_t* status, HArray* reply) {
  // The predicate runs under the signal's lock: status and report are copied as one. A
  // module that has left the bus answers nothing more, so its loss ends the wait at once
  // (a mode exit is the module leaving: the switch takes the module's time, not 15 s).
  bool answered = false;
  clock.WaitFor(
      replySignal,
      [&] {
        std::lock_guard<std::mutex> guard(replyMutex);
        // An unchanged serial means no reply has been accepted yet; the wait then continues unless
        // the module is gone, in which case answered stays false.
        if (replySerial == serial) return deviceGone.load(std::memory_order_acquire);
        *status = lastStatus;
        if (reply) *reply = lastReport;
        answered = true;
        return true;
      },
      kReplyTimeout);
  return answered;
}

// With answer false, only replyStatus may change: replySerial does not move, so no wait ends.
// While a request is awaited, ReplyRule::Answers decides whether a report is its reply. The first
// match clears awaited.
void HIDVorlix4x20::PublishStatus(const HArray& report, int32_t status, bool answer) {
  replySignal.Publish([&] {
    std::lock_guard<std::mutex> guard(replyMutex);
    if (awaited.Size() > 0) {
      // A late reply to a request that was given up, or a stale echo: not this wait's.
      if (!answer || !ReplyRule::Answers(awaited, report)) {
        if (answer) Trace(1, "Ignored report %x: not the reply to request %x\n", At(report, 0), awaited.ByteAt(0));
        return;
      }
      awaited = HArray{};
    }
    if (answer) {
      lastReport = report;
      lastStatus = status;
      ++replySerial;
    }
    replyStatus.store(status, std::memory_order_release);
  });
}

void HIDVorlix4x20::RaiseEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) {
  // The sink is called on the thread that raised the event: a reader thread or the thread running
  // a memory operation.
  HIDGraphics* sink = eventSink.load(std::memory_order_acquire);
  if (sink) sink->OnDeviceEvent(quiet, code, param1, param2);
}

// Level 2 traces the codes alone, and level 3 puts the count in front. The loop also stops at the
// end of the report, so a count byte larger than the report reads nothing beyond it.
void HIDVorlix4x20::TraceInfrared(const HArray& report) {
  int level = GetTraceLevel();
  if (level < 2) return;
  uint32_t count = At(report, 1);
  std::string line;
  if (level >= 3) {
    char head[32];
    std::snprintf(head, sizeof head, ">>> IR (%02d)", static_cast<int>(count));
    line = head;
  }
  for (uint32_t i = 0; i < count && 2 + i < report.Size(); ++i) {
    char code[8];
    std::snprintf(code, sizeof code, " %x", report.Data()[2 + i]);
    line += code;
  }
  Trace(2, "%s\n", line.c_str());
}

// Dispatches on the report's first byte. Error ids 1, 2, 3, 5 and 6 are only traced and publish
// nothing, so they end no wait. Keys and IR go only to the sink. Memory-report ids and the STX
// size reply break out and publish status 0. An unknown id publishes status 1.
void HIDVorlix4x20::OnReport(const HArray& report) {
  uint8_t id = At(report, 0);
  switch (id) {
    case 0x01: Trace(2, "Parameter missing\n"); return;
    case 0x02: Trace(2, "Data missing\n"); return;
    case 0x03: Trace(2, "Block readonly\n"); return;
    case 0x05: Trace(2, "Block too big\n"); return;
    case 0x06: Trace(2, "Section overflow\n"); return;
    case HID_ERROR:
      Trace(2, "HID_ERROR\n");
      // For example, error byte 5 becomes status 0xFFFF0005, which
      // DeviceEventText::ModuleErrorSuffix names " (Block too big)". A report without byte 2 gives
      // status 2.
      PublishStatus(report, report.Size() > 2 ? static_cast<int32_t>(0xFFFF0000u | At(report, 2)) : 2);
      return;
    case IN_REPORT_KEYS:
      Trace(3, ">>> KP %x %x\n", At(report, 1), At(report, 2));
      RaiseEvent(false, EVENT_KEYS, At(report, 1), At(report, 2));
      return;
    case IN_REPORT_IR:
      TraceInfrared(report);
      RaiseEvent(false, EVENT_IR, At(report, 1), At(report, 2));
      return;
    case IN_REPORT_EXT_EE_DATA: Trace(2, "IN_REPORT_EXT_EE_DATA\n"); break;
    case IN_REPORT_INT_EE_DATA: Trace(2, "IN_REPORT_INT_EE_DATA\n"); break;
    case KEYBD_REPORT_MEMORY: Trace(2, "KEYBD_REPORT_MEMORY\n"); break;
    case OUT_REPORT_RELAY_ONOFF: Trace(2, "OUT_REPORT_RELAY_ONOFF\n"); break;
    case ERASE_MEMORY_TYPE_3:
    case XXXX_REPORT_ERASE_MEMORY: Trace(2, "XXXX_REPORT_ERASE_MEMORY\n"); break;
    case READ_MEMORY_TYPE_3:
    case XXXX_REPORT_READ_MEMORY: Trace(2, "XXXX_REPORT_READ_MEMORY\n"); break;
    case WRITE_MEMORY_TYPE_3:
    case XXXX_REPORT_WRITE_MEMORY: Trace(2, "XXXX_REPORT_WRITE_MEMORY\n"); break;
    case HID_REPORT_EXIT_KEYBOARD:
    case HID_REPORT_EXIT_FLASHER:
      Trace(2, id == HID_REPORT_EXIT_KEYBOARD ? "HID_REPORT_EXIT_KEYBOARD\n" : "HID_REPORT_EXIT_FLASHER\n");
      // The module's status is byte 1; a report too short to hold it gives 2.
      PublishStatus(report, report.Size() > 1 ? At(report, 1) : 2);
      return;
    case HID_REPORT_GET_VERSION_1:
    case HID_REPORT_GET_VERSION_2:
      Trace(2, id == HID_REPORT_GET_VERSION_1 ? "HID_REPORT_GET_VERSION_1\n" : "HID_REPORT_GET_VERSION_2\n");
      // Major is in byte 2 and minor in byte 1; a missing byte reads as 0.
      versionMajor.store(At(report, 2), std::memory_order_release);
      versionMinor.store(At(report, 1), std::memory_order_release);
      RaiseEvent(false, EVENT_VERSION, 0, 0);
      // Nobody waits for a version reply; a late one must not end another command's wait.
      PublishStatus(report, 0, false);
      return;
    case HID_REPORT_GET_MAX_STX_SIZE: {
      // Both values are little-endian: bytes 0x00 0x02 give 512.
      uint16_t max = static_cast<uint16_t>(At(report, 1) | (At(report, 2) << 8));
      uint16_t size = static_cast<uint16_t>(At(report, 3) | (At(report, 4) << 8));
      Trace(2, "HID_REPORT_GET_MAX_STX_SIZE max=%d size=%d\n", max, size);
      maxStxSize.store(max, std::memory_order_release);
      stxSize.store(size, std::memory_order_release);
      break;
    }
    default:
      Trace(0, "Unknown income %x\n", id);
      PublishStatus(report, 1);
      return;
  }
  PublishStatus(report, 0);
}

void HIDVorlix4x20::OnDeviceLost() {
  // replyStatus becomes -1 before the sink hears of the loss.
  replySignal.Publish([this] { replyStatus.store(-1, std::memory_order_release); });
  RaiseEvent(false, EVENT_DEVICE_LOST, 0, 0);
  // The waits end after the loss has been told: whoever waited finds it known.
  replySignal.Publish([this] { deviceGone.store(true, std::memory_order_release); });
}

// --- display, LEDs, font ---

void HIDVorlix4x20::SetLeds(uint8_t mask) {
  if (channel) Write(HArray{OUT_REPORT_LED_STATE, mask});
}

void HIDVorlix4x20::SetBacklight(uint8_t level) {
  if (channel) Write(HArray{OUT_REPORT_BACKLIGHT, level});
}

void HIDVorlix4x20::SetContrast(uint8_t value) {
  if (channel) Write(HArray{OUT_REPORT_CONTRAST, value});
}

void HIDVorlix4x20::WriteText(int8_t row, const uint8_t* text, uint32_t length) {
  // A length of 0 means text ends with a NUL. A null text sends no bytes. At most 20 characters
  // are sent, one row's worth.
  if (length == 0 && text) length = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(text)));
  if (!text) length = 0;
  length = std::min<uint32_t>(length, 20);
  // Both writes are attempted, and without a channel both count as failed.
  Write(DisplayReports::Address(DisplayReports::SetCell(0, row >= 0 && row <= 3 ? row : 0)));
  Write(DisplayReports::Data(text, length));
}

void HIDVorlix4x20::SetCustomChar(int8_t index, const uint8_t glyph[8]) {
  if (!channel) return;
  // For example, index 1 gives instruction 0x48.
  Write(DisplayReports::Address(DisplayReports::SetGlyph(index)));
  Write(DisplayReports::Data(glyph, 8));
}

void HIDVorlix4x20::StartSplash() {
  if (channel) Write(HArray{OUT_REPORT_SPLASH_START, 0xFF});
}

void HIDVorlix4x20::SendRaw(const HArray& report) {
  // Bypasses Write, so lastWriteOk keeps its value.
  if (channel) channel->WriteReport(report);
}

void HIDVorlix4x20::InitialiseDisplay() {
  if (!channel) return;
  TxFile ini("lcd.ini");
  // When lcd.ini opens, its data lines whose first byte is an LCD command or LCD data id are sent
  // unchanged and all other lines are skipped. When it does not open, the fixed command report
  // below is sent instead.
  if (ini.Open() != 0) {
    Write(HArray{OUT_REPORT_LCD_COMMAND, 0x00, 0x07, 0x00, 0x32, 0x30, 0x00, 0x32, 0x30, 0x00, 0x32,
                 0x30, 0x00, 0x32, 0x38, 0x00, 0x32, 0x06, 0x00, 0x32, 0x0C, 0x07, 0xD0, 0x01});
  } else {
    HArray line;
    for (int kind; (kind = ini.ReadLine(line)) != TxFile::kEnd;) {
      if (kind != TxFile::kData || line.Size() == 0) continue;
      if (line.ByteAt(0) == OUT_REPORT_LCD_COMMAND || line.ByteAt(0) == OUT_REPORT_LCD_DATA) Write(line);
    }
  }
  // After the controller setup, the STX size request waits for its reply through Exchange; the
  // settings and the two banner rows that follow are plain writes.
  RequestVersion();
  RequestMaxStxSize();
  SetLeds(0);
  SetBacklight(20);
  SetContrast(255);
  // Length 20 is given so that every character of the row is sent, padding spaces included.
  WriteText(0, reinterpret_cast<const uint8_t*>(kBannerRow0), 20);
  std::string row1 = Centred(kMakerAddress, 20);
  WriteText(1, reinterpret_cast<const uint8_t*>(row1.data()), 20);
}

// --- mode switch ---

void HIDVorlix4x20::SwitchMode() {
  Trace(0, "Switching mode, tout=%d(%x)\n", switchTimeout, static_cast<unsigned>(switchTimeout));
  // Reset even without a channel, so VersionTitle shows kVersionReading until a new version reply
  // arrives.
  versionMajor.store(-1, std::memory_order_release);
  versionMinor.store(-1, std::memory_order_release);
  if (!channel) return;
  // The exit report matches the current mode.
  uint8_t id = IsFlasherMode() ? HID_REPORT_EXIT_FLASHER : HID_REPORT_EXIT_KEYBOARD;
  int32_t status;
  // The timeout goes out little-endian in bytes 1 and 2: 0x01F4 is sent as F4 01. The status is
  // not used; the wait ends on the module's reply, on its loss, or on the timeout.
  Exchange(HArray{id, static_cast<uint8_t>(switchTimeout), static_cast<uint8_t>(switchTimeout >> 8)}, &status);
}

// --- memory programming ---

namespace {
// What a flash write that failed with the module there leaves behind: the recovery erase.
constexpr const char* kFirmwareErased =
    "The firmware is incomplete, so its first block (0x2000) is erased: the module stays in "
    "flasher mode until a "
    "firmware is written.";
}  // namespace

// Lives for one memory operation, under operationLock.
class HIDVorlix4x20::ProgrammerLink : public MemoryProgrammer::Link {
 public:
  // Each memory operation marks operationRunning for its lifetime. The destructor clears
  // abortRequested as well, so an abort asked during one operation does not carry over to the
  // next.
  explicit ProgrammerLink(HIDVorlix4x20& owner) : owner(owner) {
    owner.operationRunning.store(true, std::memory_order_release);
  }
  bool Exchange(const HArray& request, int32_t* status, HArray* reply) override {
    return owner.Exchange(request, status, reply);
  }
  void Raise(bool quiet, int32_t code, int32_t param1, uint32_t param2) override {
    owner.RaiseEvent(quiet, code, param1, param2);
  }
  bool Aborted() const override { return owner.abortRequested.load(std::memory_order_acquire); }
  bool Gone() const override { return owner.deviceGone.load(std::memory_order_acquire); }
  ~ProgrammerLink() override {
    owner.abortRequested.store(false, std::memory_order_release);
    owner.operationRunning.store(false, std::memory_order_release);
  }

 private:
  HIDVorlix4x20& owner;
};

std::string HIDVorlix4x20::FailureDetail() const {
  // Taking operationLock means a reader waits for a running operation to finish.
  std::lock_guard<HLock> guard(operationLock);
  return failureDetail;
}

void HIDVorlix4x20::EraseFlash(bool quiet, uint32_t start, uint32_t end) {
  // Outside flasher mode the call returns without any event.
  if (!IsFlasherMode()) return;
  std::lock_guard<HLock> guard(operationLock);
  ProgrammerLink link(*this);
  MemoryProgrammer programmer(link);
  int32_t result = programmer.EraseRange(quiet, start, end);
  if (result != 0) {
    Trace(0, "Error occured erasing: %d\n", result);
  } else {
    Trace(0, "Erasing succesfull: %d\n", 0);
  }
  // The detail is stored before the outcome event is raised.
  failureDetail = programmer.Detail();
  RaiseOutcome(quiet, OP_ERASE, result);
}

void HIDVorlix4x20::RaiseOutcome(bool quiet, int32_t operation, int32_t result) {
  if (result != 0) {
    // A negative result travels as its unsigned bits: -1 arrives as 0xFFFFFFFF, and
    // DeviceEventText::Failure reads it back as signed.
    RaiseEvent(quiet, EVENT_OPERATION_FAILED, operation, static_cast<uint32_t>(result));
  } else {
    RaiseEvent(quiet, EVENT_OPERATION_DONE, operation, 0);
  }
}

bool HIDVorlix4x20::WriteHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t limit) {
  const MemoryLayout* memory = MemoryLayout::For(memoryType);
  // A memory whose mode does not match the current one is refused with false, and no event is
  // raised.
  if (!memory || memory->NeedsFlasherMode() != IsFlasherMode()) return false;
  std::lock_guard<HLock> guard(operationLock);
  bool requestSent = false;
  ProgrammerLink link(*this);
  MemoryProgrammer programmer(link);
  // The splash memory's budget comes from the module: ask for it if it is not known yet.
  if (memoryType == MEMORY_SPLASH && MaxStxSize() == 0) RequestMaxStxSize();
  // The write window comes from the memory layout, and for the splash memory from the budget the
  // module reported.
  const HexWritePlan::Window window = MemoryProgrammer::WindowFor(*memory, MemoryLayout::SplashBudget(MaxStxSize()));
  int32_t result = programmer.Program(quiet, *memory, window, fileName, limit,
                                      verifyWrites.load(std::memory_order_acquire), &requestSent);
  if (result != 0) {
    // Once programming has begun, the first block is erased so that a half-written
    // image cannot start; a file rejected up front leaves the module as it was, and a
    // module that has left the bus is reached by no request.
    if (result == RESULT_MODULE_GONE) {
      Trace(0, "Error occured writing file: %d (the module left)\n", result);
    } else if (requestSent && memoryType == MEMORY_FLASH) {
      Trace(0, "Error occured writing file: %d > ERASING address x2000\n", result);
      // The recovery erase is a single plain write, and no reply is awaited.
      Write(memory->Erase(MemoryProgrammer::kFirmwareStart));
    } else if (requestSent && memoryType == MEMORY_SPLASH) {
      Trace(0, "Error occured writing file: %d > ERASING address x0000\n", result);
      Write(memory->Erase(0x0000));
    } else {
      Trace(0, "Error occured writing file: %d (type=%d)\n", result, memoryType);
    }
  } else {
    Trace(0, "Writing file succesfull: %d (type=%d)\n", 0, memoryType);
  }
  failureDetail = programmer.Detail();
  // The note about the erased first block is added only for the flash memory, only after a request
  // was sent, and not when the module left or the operation was aborted.
  if (memoryType == MEMORY_FLASH && requestSent && result != 0 && result != RESULT_MODULE_GONE &&
      result != RESULT_ABORTED) {
    failureDetail =
        failureDetail.empty() ? kFirmwareErased : failureDetail + "\n" + kFirmwareErased;
  }
  RaiseOutcome(quiet, OP_WRITE, result);
  return result == 0;
}

bool HIDVorlix4x20::ReadToHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t start,
                                  uint32_t end) {
  const MemoryLayout* memory = MemoryLayout::For(memoryType);
  // Reading does not check the module's mode against the memory type.
  if (!memory) return false;
  std::lock_guard<HLock> guard(operationLock);
  ProgrammerLink link(*this);
  MemoryProgrammer programmer(link);
  int32_t result = programmer.ReadRange(quiet, *memory, fileName, start, end);
  if (result != 0) {
    Trace(0, "Error occured reading: %d (type=%d)\n", result, memoryType);
  } else {
    Trace(0, "Reading succesfull: %d (type=%d)\n", 0, memoryType);
  }
  failureDetail = programmer.Detail();
  RaiseOutcome(quiet, OP_READ, result);
  return result == 0;
}

// --- screen text ---

namespace {

// Lays text out as ComposeScreenText does; *stopped receives the index of the first
// character not placed.
std::string Compose(const std::string& text, size_t* stopped) {
  // The output always holds 4 rows of 20 characters, 80 in all.
  std::string out;
  out.reserve(80);
  size_t length = text.size();
  size_t i = 0;
  // Stops as soon as 80 characters are placed; i then indexes the first character that was not
  // placed.
  for (; i < length && out.size() < 80; ++i) {
    char c = text[i];
    char d = i + 1 < length ? text[i + 1] : '\0';
    if (c == '\n' || (c == '\r' && d != '\n')) {
      // A line feed, CR LF, or a lone carriage return pads out to the next row boundary.
      out.append(20 - out.size() % 20, ' ');
    } else if (c == '\r') {
      // the line feed that follows makes the break
    } else if (c == '\\' && d >= '0' && d <= '7') {
      // A backslash followed by 0..7 yields the single byte 0..7, and a doubled backslash yields
      // one backslash. Any other backslash is kept as it is.
      out += static_cast<char>(d - '0');
      ++i;
    } else if (c == '\\' && d == '\\') {
      out += '\\';
      ++i;
    } else {
      out += c;
    }
  }
  // Short text is padded with spaces to the full 80 characters.
  out.resize(80, ' ');
  *stopped = i;
  return out;
}

}  // namespace

std::string ComposeScreenText(const std::string& text) {
  size_t stopped = 0;
  return Compose(text, &stopped);
}

bool ScreenTextCut(const std::string& text) {
  size_t stopped = 0;
  Compose(text, &stopped);
  // Returns true when anything other than line ends is left after the place where layout stopped.
  // For example, 81 letters stop at index 80, leaving one letter, so the text counts as cut.
  // Trailing line ends alone do not count.
  return text.find_first_not_of("\r\n", stopped) != std::string::npos;
}
