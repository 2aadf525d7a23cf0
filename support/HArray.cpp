/*
 * Fills and compares the byte vector behind HArray: copying raw memory, laying out a report behind
 * an id byte, and comparing prefixes with or without that byte.
 */
#include "support/HArray.h"

#include <algorithm>

void HArray::Assign(const uint8_t* data, int64_t n) {
  // Null data is treated like n <= 0, and shrink_to_fit gives back the old capacity.
  if (n <= 0 || data == nullptr) {
    bytes.clear();
    bytes.shrink_to_fit();
    return;
  }
  bytes.assign(data, data + n);
}

void HArray::Build(int id, uint32_t total, std::initializer_list<int> values) {
  // Build(5, 3, {1, 2, 3, 4}) gives bytes 5, 1, 2, 3: the size check drops the 4.
  bytes.assign(static_cast<size_t>(total) + 1, 0);
  bytes[0] = static_cast<uint8_t>(id);
  size_t i = 1;
  for (int v : values) {
    if (i >= bytes.size()) break;
    bytes[i++] = static_cast<uint8_t>(v);
  }
}

bool HArray::EqualPrefix(const HArray& other, uint32_t n) const {
  if (Size() < n || other.Size() < n) return false;
  return std::equal(bytes.begin(), bytes.begin() + n, other.bytes.begin());
}

bool HArray::EqualPrefixAfterId(const HArray& other, uint32_t n) const {
  if (Size() < n || other.Size() < n) return false;
  if (n <= 1) return true;
  return std::equal(bytes.begin() + 1, bytes.begin() + n, other.bytes.begin() + 1);
}
