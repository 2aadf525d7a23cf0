#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Compare of two memory images (one byte per address from 0) and the hexadecimal dump
// files written beside it. Used by the flash page and the command-line tool.

// At most this many differences are listed; the scan stops at the next one.
constexpr int kMaxListedDifferences = 15;

// The result text for addresses 0..end-1: one "[%08X] %02X != %02X\r\n" line per
// difference, the stop notice after the limit, or "The two files are identical!".
std::string CompareImages(const uint8_t* image1, const uint8_t* image2, uint32_t end);

// The dump of an image: the HEX file's name, an empty line, then 32 bytes per line
// ("%08X: " and "%02X" each), lines ending in CR LF except the last.
std::string DumpText(const std::string& hexName, const uint8_t* image, uint32_t length);
// Writes DumpText to path; false when the file cannot be created.
bool WriteDumpFile(const std::string& path, const std::string& hexName, const uint8_t* image,
                   uint32_t length);

// The machine's physical memory in bytes (0 when unknown).
uint64_t PhysicalMemory();
// A buffer of size bytes, or null when it cannot be had.
std::unique_ptr<uint8_t[]> AllocateImage(uint32_t size);
// The notice shown when the two buffers of a compare cannot be had.
std::string NoMemoryText(uint32_t size);

// The whole compare of two HEX files over addresses 0..end-1: load both (0xFF where a file
// has no data), write "f1.txt" and "f2.txt" into dumpFolder when asked, build the text.
// Both buffers together must fit in memoryBudget bytes (0: the machine's physical memory):
// the kernel may promise more than it can deliver, and filling such buffers would get the
// process killed instead of failing with a notice.
struct HexCompareResult {
  enum Outcome { Compared, NoMemory, CannotLoadFile1, CannotLoadFile2 };
  Outcome outcome = Compared;
  // The result text when compared, otherwise the notice for the user.
  std::string text;
};
HexCompareResult CompareHexFiles(const std::string& file1, const std::string& file2, uint32_t end,
                                 bool writeDumps, const std::string& dumpFolder = "",
                                 uint64_t memoryBudget = 0);
