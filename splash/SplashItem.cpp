/*
 * Compares two splash items by kind, then only by the fields that kind uses.
 */
#include "splash/SplashItem.h"

#include <algorithm>
#include <cstring>

bool SplashItem::operator==(const SplashItem& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Brightness:
    case Contrast:
      return level == other.level;
    case Timer:
      return delay == other.delay;
    case Led:
      return mask == other.mask;
    case CycleStart:
      return repeatCount == other.repeatCount;
    case Command: {
      if (flags != other.flags || count != other.count) return false;
      // count is compared raw and then clamped to the array size, so a count of 15 on both sides
      // compares 10 entries.
      const int n = std::clamp<int32_t>(count, 0, 10);
      for (int k = 0; k < n; ++k)
        if (waits[k] != other.waits[k] || instructions[k] != other.instructions[k]) return false;
      return true;
    }
    case Text: {
      if (instrWait != other.instrWait || instrFlags != other.instrFlags || dataWait != other.dataWait ||
          dataFlags != other.dataFlags || row != other.row || column != other.column || length != other.length)
        return false;
      // length is clamped to the 21-byte text array before memcmp.
      const size_t n = static_cast<size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(sizeof text)));
      return std::memcmp(text, other.text, n) == 0;
    }
    case Font:
      return instrWait == other.instrWait && instrFlags == other.instrFlags && dataWait == other.dataWait &&
             dataFlags == other.dataFlags && character == other.character &&
             std::memcmp(glyph, other.glyph, sizeof glyph) == 0;
    // CycleStop and any other kind carry no fields, so the same kind is enough.
    default:
      return true;
  }
}
