#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// n reproducible bytes that look random, different for each seed.
inline std::vector<uint8_t> BytePattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}
