#pragma once

#include <cstddef>
#include <cstdint>

#include "splash/SplashItemList.h"

// Turns a splash image back into items: skips the header and everything before the start
// marker, pairs address commands with the data records after them, and stops at the end
// marker, at a length byte of 0 or above 64, or at the budget.
class SplashDecoder {
 public:
  struct Result {
    // False when the part within the budget has no start marker, holds a record the splash
    // does not know, or a record runs past the image's end.
    bool ok = false;
    // Items of records that begin at or past the budget: the image holds them, the list
    // does not get them.
    int32_t itemsCut = 0;
    // The start marker lies at or past the budget: the cut, not the image, left ok false.
    bool startCut = false;
  };

  // Replaces the list's items with those of the image; the items decoded before an error
  // stay in the list.
  static Result Decode(const uint8_t* image, size_t length, int32_t budget, SplashItemList& list);
  static bool DecodeSplash(const uint8_t* image, size_t length, int32_t budget, SplashItemList& list) {
    return Decode(image, length, budget, list).ok;
  }
};

inline bool DecodeSplash(const uint8_t* image, size_t length, int32_t budget, SplashItemList& list) {
  return SplashDecoder::DecodeSplash(image, length, budget, list);
}
