// The protocol object's dispatch of input reports of any id, length and content, with
// device loss in between, as the reader thread delivers them.
#include <cstdint>

#include "fuzz/common/FuzzFile.h"
#include "protocol/HIDGraphics.h"
#include "protocol/HIDVorlix4x20.h"
#include "support/HArray.h"
#include "support/ManualClock.h"
#include "support/Trace.h"

namespace {

// Only the reader thread's events may come out of a dispatch.
class CheckingSink : public HIDGraphics {
 public:
  void OnDeviceEvent(bool quiet, int32_t code, int32_t, uint32_t) override {
    FUZZ_CHECK(!quiet);
    FUZZ_CHECK(code == EVENT_KEYS || code == EVENT_IR || code == EVENT_VERSION || code == EVENT_DEVICE_LOST);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: bit 0 traces everything (the infrared trace walks the report by its own count).
  // Then reports, each as a length byte and that many bytes; length 0xFF stands for device
  // loss.
  if (size < 1) return 0;
  SetTraceLevel(data[0] & 1 ? 3 : -1);
  ManualClock clock(std::chrono::milliseconds(0));
  HIDVorlix4x20 protocol(0, nullptr, 5000, clock);
  CheckingSink sink;
  protocol.SetEventSink(&sink);
  size_t pos = 1;
  while (pos < size) {
    size_t n = data[pos++];
    if (n == 0xFF) {
      protocol.OnDeviceLost();
      FUZZ_CHECK(protocol.ReplyStatus() == -1);
      continue;
    }
    if (n > size - pos) n = size - pos;
    HArray report;
    report.Assign(data + pos, static_cast<int64_t>(n));
    pos += n;
    protocol.OnReport(report);
    if (n >= 3 && (data[pos - n] == HID_REPORT_GET_VERSION_1 || data[pos - n] == HID_REPORT_GET_VERSION_2)) {
      FUZZ_CHECK(protocol.VersionMajor() == data[pos - n + 2] && protocol.VersionMinor() == data[pos - n + 1]);
    }
  }
  return 0;
}
