#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The readers under test take file names, so each input is written to a file in the
// working folder first (scripts/fuzz runs every target in a folder of its own).
inline bool WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

// Stops a target when a property the code promises does not hold: libFuzzer saves the
// input as a finding.
#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      __builtin_trap();                                                                \
    }                                                                                  \
  } while (0)
