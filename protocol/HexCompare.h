#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "protocol/SparseImage.h"

// Compare of two memory images (addresses from 0, 0xFF where a file has no data) and the
// hexadecimal dump files written beside it. Used by the flash page and the command-line
// tool. Only the addresses the files hold are looked at: the rest is 0xFF on both sides.

// At most this many differences are listed; the scan stops at the next one.
constexpr int kMaxListedDifferences = 15;

// The result text for addresses 0..end-1: one "[%08X] %02X != %02X\r\n" line per
// difference, the stop notice after the limit, or "The two files are identical!".
std::string CompareImages(const SparseImage& image1, const SparseImage& image2, uint32_t end);

// The dump of addresses 0..length-1 of an image: the HEX file's name, an empty line, then
// 32 bytes per line ("%08X: " and "%02X" each), lines ending in CR LF except the last.
std::string DumpText(const std::string& hexName, const SparseImage& image, uint32_t length);
// The size of that dump in bytes.
uint64_t DumpSize(const std::string& hexName, uint32_t length);
// Writes the dump to path completely or not at all: into a file beside it, renamed to path
// once whole. Empty on success, otherwise "cannot create PATH: REASON" (or write); an
// existing file at path is then left as it was.
std::string WriteDumpFile(const std::string& path, const std::string& hexName, const SparseImage& image,
                          uint32_t length);

// The whole compare of two HEX files over addresses 0..end-1: load both, write "f1.txt"
// and "f2.txt" into dumpFolder when asked, build the text.
struct HexCompareResult {
  enum Outcome { Compared, CannotLoadFile1, CannotLoadFile2 };
  Outcome outcome = Compared;
  // The result text when compared, otherwise the notice for the user: "Cannot load file 1"
  // and on the next line the file's name and the system's reason where there is one.
  std::string text;
  // One line per dump file that could not be written, naming it and the reason.
  std::vector<std::string> dumpProblems;
};
HexCompareResult CompareHexFiles(const std::string& file1, const std::string& file2, uint32_t end,
                                 bool writeDumps, const std::string& dumpFolder = "");
