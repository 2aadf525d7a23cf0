#include "splash/SplashDecoder.h"

#include <algorithm>

#include "splash/SplashRecords.h"
#include "support/Trace.h"

bool SplashDecoder::DecodeSplash(const uint8_t* image, size_t length, int32_t budget, SplashItemList& list) {
  list.DeleteAll();
  bool ok = true;
  bool started = false;
  SplashItem heldAddress;  // count 0: none held yet
  const size_t end = budget > 0 ? std::min(length, static_cast<size_t>(budget)) : 0;
  size_t pos = 2;
  while (image && pos < end) {
    const size_t n = image[pos];
    if (n == 0 || n > 64) break;
    if (pos + n >= length) {
      Trace(0, "Splash record at %zu runs past the image\n", pos);
      ok = false;
      break;
    }
    const uint8_t* record = image + pos;
    if (!started) {
      started = n == 3 && record[1] == SplashRecords::kOpCycleStart;
    } else {
      SplashItem item;
      switch (SplashRecords::Decode(record, n + 1, &heldAddress, item)) {
        case SplashRecords::kItem:
          list.Append(item);
          break;
        case SplashRecords::kAddressCommand:
          heldAddress = item;
          break;
        case SplashRecords::kIgnored:
          break;
        case SplashRecords::kUnknown:
          Trace(1, "Unknown splash opcode 0x%02X at %zu\n", record[1], pos);
          ok = false;
          break;
      }
    }
    pos += n + 1;
  }
  return ok && started;
}
