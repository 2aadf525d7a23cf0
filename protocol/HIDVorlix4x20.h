#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "protocol/HIDGraphics.h"
#include "protocol/HIDInterface.h"
#include "protocol/Reports.h"
#include "support/Clock.h"
#include "support/HArray.h"
#include "support/HLock.h"
#include "support/Signal.h"

class HIDDevice;

// The protocol object of one HID interface of the module: decodes its input reports into
// fields and events, and sends its commands. One per open channel.
class HIDVorlix4x20 : public HIDInterface {
 public:
  // Runs the construction sequence (display initialisation or version requests, with up
  // to five attempts) before it returns. The channel is not owned.
  HIDVorlix4x20(int32_t interfaceType, HIDDevice* channel, int32_t switchTimeout,
                Clock& clock = Clock::Real());
  ~HIDVorlix4x20() override;

  // --- core ---
  void SetEventSink(HIDGraphics* sink);
  bool IsFlasherMode() const;
  bool IsOpen() const;
  void CloseChannel();
  void ReopenChannel();
  void RequestVersion();
  void RequestMaxStxSize();

  void OnReport(const HArray& report) override;
  void OnDeviceLost() override;

  // --- display, LEDs, font ---
  void SetLeds(uint8_t mask);
  void SetBacklight(uint8_t level);
  void SetContrast(uint8_t value);
  // length 0: up to the text's terminating zero. At most 20 bytes are sent.
  void WriteText(int8_t row, const uint8_t* text, uint32_t length);
  void SetCustomChar(int8_t index, const uint8_t glyph[8]);
  void StartSplash();
  void SendRaw(const HArray& report);
  void InitialiseDisplay();

  // --- memory programming (hold operationLock for their whole run) ---
  void EraseFlash(bool quiet, uint32_t start, uint32_t end);
  bool WriteHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t limit);
  bool ReadToHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t start, uint32_t end);
  // Whether WriteHexFile reads the written bytes back and compares them (on by default).
  void SetVerifyWrites(bool on) { verifyWrites.store(on, std::memory_order_release); }
  // Said beside the last failed memory operation's result code, for the user: where and
  // why a file is invalid, the first address that reads back wrong, ... Empty when there
  // is nothing to add. Read it while handling EVENT_OPERATION_FAILED.
  std::string FailureDetail() const;
  // Asks the memory operation under way to stop before its next request (any thread, for a
  // second Ctrl-C or the window's Abort). It ends with RESULT_ABORTED after the recovery a
  // failure runs; an operation that ends first ignores it. Cleared when an operation ends.
  void AbortOperation() { abortRequested.store(true, std::memory_order_release); }
  // Whether a memory operation (erase, write, read) is under way, on whatever thread.
  bool OperationRunning() const { return operationRunning.load(std::memory_order_acquire); }

  // --- mode switch ---
  void SwitchMode();

  // --- fields the owner reads ---
  int32_t VersionMajor() const { return versionMajor.load(std::memory_order_acquire); }
  int32_t VersionMinor() const { return versionMinor.load(std::memory_order_acquire); }
  int32_t InterfaceType() const { return interfaceType; }
  uint16_t MaxStxSize() const { return maxStxSize.load(std::memory_order_acquire); }
  uint16_t StxSize() const { return stxSize.load(std::memory_order_acquire); }
  bool LastWriteOk() const { return lastWriteOk.load(std::memory_order_acquire); }
  int32_t ReplyStatus() const { return replyStatus.load(std::memory_order_acquire); }

  // The reply wait gives up after what 3000 polls of 5 ms would take, about 15 s.
  static constexpr int kReplyPolls = 3000;
  static constexpr int kPollMs = 5;
  static constexpr Clock::Duration kReplyTimeout{kPollMs * (kReplyPolls + 1)};
  // The memory operations' limit value for "no limit".
  static constexpr uint32_t kNoLimit = 0xFFFFFFFF;

 private:
  class ProgrammerLink;

  // Sets replyStatus pending, writes the report and waits for its reply: a report that
  // answers another request is ignored. False on timeout (also at once when the write
  // failed, and as soon as the module leaves the bus: then no answer can come). On true,
  // status and, if asked for, reply hold the report that settled the wait.
  bool Exchange(const HArray& request, int32_t* status, HArray* reply = nullptr);
  bool WaitForReply(uint64_t serial, int32_t* status, HArray* reply);
  // Writes through the channel and records the result in lastWriteOk.
  bool Write(const HArray& report);
  // Stores the status; an answer also ends the current wait with this report. While a
  // request waits, a report that is not its reply changes nothing.
  void PublishStatus(const HArray& report, int32_t status, bool answer = true);
  void RaiseEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2);
  // EVENT_OPERATION_DONE for result 0, EVENT_OPERATION_FAILED with the result otherwise.
  void RaiseOutcome(bool quiet, int32_t operation, int32_t result);
  void TraceInfrared(const HArray& report);


  std::atomic<int32_t> versionMajor{-1};
  std::atomic<int32_t> versionMinor{-1};
  int32_t interfaceType = 0;
  std::atomic<uint16_t> maxStxSize{0};
  std::atomic<uint16_t> stxSize{0};
  int32_t switchTimeout = 0;
  std::atomic<int32_t> replyStatus{-1};
  std::atomic<bool> lastWriteOk{true};
  // The channel reported the module gone: no reply can come until it is opened again.
  std::atomic<bool> deviceGone{false};
  // Written with replyStatus, under replyMutex, only by reports that settle a wait. The
  // waiting command copies both once replySerial has moved past the value it saw when it
  // sent its request, so device loss right after the reply (which makes replyStatus
  // pending again) does not hide the reply.
  HArray lastReport;
  int32_t lastStatus = -1;
  uint64_t replySerial = 0;
  // The request whose reply is awaited, under replyMutex; empty while none is.
  HArray awaited;
  std::mutex replyMutex;
  std::atomic<bool> verifyWrites{true};
  std::atomic<bool> abortRequested{false};
  std::atomic<bool> operationRunning{false};
  // Under operationLock.
  std::string failureDetail;
  mutable HLock operationLock;
  std::atomic<HIDGraphics*> eventSink{nullptr};
  Signal replySignal;
  Clock& clock;
};

// Lays a multi-line text out as four rows of 20 characters (80 bytes) for the display:
// line breaks move to the next row, "\0".."\7" are the custom characters, "\\" a backslash.
std::string ComposeScreenText(const std::string& text);
// True when ComposeScreenText drops some of text: characters beyond the 80th position
// other than line breaks.
bool ScreenTextCut(const std::string& text);
// What is said when it does.
constexpr const char* kScreenTextCutNotice =
    "The text does not fit the display's four rows of 20 characters: the rest is cut.";
