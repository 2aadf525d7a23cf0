/*
 * Walks a splash image from byte 2, past its header, one record at a time: a length byte n, then n
 * bytes. Records before the start marker are skipped; later ones become items, and an address
 * command is held for the data record after it.
 */
#include "splash/SplashDecoder.h"

#include <algorithm>

#include "splash/SplashRecords.h"
#include "support/Trace.h"

// Past the budget the records are still read, only to count what the cut leaves out.
SplashDecoder::Result SplashDecoder::Decode(const uint8_t* image, size_t length, int32_t budget,
                                            SplashItemList& list) {
  list.DeleteAll();
  Result result;
  bool ok = true;
  bool started = false;
  bool startedWithin = false;
  SplashItem heldAddress;  // count 0: none held yet
  // A budget of 0 or less cuts at 0, so every record counts as cut.
  const size_t cutAt = budget > 0 ? static_cast<size_t>(budget) : 0;
  size_t pos = 2;
  while (image && pos < length) {
    const bool cut = pos >= cutAt;
    const size_t n = image[pos];
    if (n == 0 || n > SplashRecords::kMaxLength) break;
    // The record's last byte sits at pos + n, which must lie inside the image.
    if (pos + n >= length) {
      if (!cut) {
        Trace(0, "Splash record at %zu runs past the image\n", pos);
        ok = false;
      }
      break;
    }
    const uint8_t* record = image + pos;
    if (!started) {
      started = n == 3 && record[1] == SplashRecords::kOpCycleStart;
    } else {
      SplashItem item;
      switch (SplashRecords::Decode(record, n + 1, &heldAddress, item)) {
        case SplashRecords::kItem:
          if (cut) {
            ++result.itemsCut;
          } else {
            list.Append(item);
          }
          break;
        case SplashRecords::kAddressCommand:
          heldAddress = item;
          break;
        case SplashRecords::kIgnored:
          break;
        case SplashRecords::kUnknown:
          if (!cut) {
            Trace(1, "Unknown splash opcode 0x%02X at %zu\n", record[1], pos);
            ok = false;
          }
          break;
      }
    }
    // This value is frozen at the cut, so a start marker found past it yields startCut rather than
    // ok.
    if (!cut) startedWithin = started;
    pos += n + 1;
  }
  result.ok = ok && startedWithin;
  result.startCut = started && !startedWithin;
  return result;
}
