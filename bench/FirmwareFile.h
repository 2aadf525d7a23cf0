#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/HexRecordWriter.h"

// A firmware of 0x2000-0x5FFF (16 KiB in 32-byte records of pseudo-random
// bytes) in a temporary HEX file; the caller removes it.
inline std::string BenchFirmwareFile(const std::string &name, uint32_t seed) {
  constexpr uint32_t kStart = 0x2000;
  constexpr uint32_t kEnd = 0x6000;
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  HexRecordWriter writer;
  writer.Create(path);
  std::vector<uint8_t> record(32);
  for (uint32_t a = kStart; a < kEnd; a += 32) {
    for (auto &b : record) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    writer.WriteData(a, record.data(), 32);
  }
  writer.Finish();
  return path;
}
