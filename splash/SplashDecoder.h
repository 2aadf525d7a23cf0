#pragma once

#include <cstddef>
#include <cstdint>

#include "splash/SplashItemList.h"

// Turns a splash image back into items: skips the header and everything before the start
// marker, pairs address commands with the data records after them, and stops at the end
// marker, at a length byte of 0 or above 64, or at the budget.
class SplashDecoder {
 public:
  // Replaces the list's items with those of the image. False when the image has no start
  // marker, holds a record the splash does not know, or a record runs past its end; the
  // items decoded before stay in the list.
  static bool DecodeSplash(const uint8_t* image, size_t length, int32_t budget, SplashItemList& list);
};

inline bool DecodeSplash(const uint8_t* image, size_t length, int32_t budget, SplashItemList& list) {
  return SplashDecoder::DecodeSplash(image, length, budget, list);
}
