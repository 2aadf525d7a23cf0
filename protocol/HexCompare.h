#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "protocol/SparseImage.h"

// Compare of two memory images (0xFF where a file has no data) and the hexadecimal dump
// files written beside it. Used by the flash page and the command-line tool. Only the
// addresses the files hold are looked at: the rest is 0xFF on both sides.

// At most this many differences are listed; the scan stops at the next one.
constexpr int kMaxListedDifferences = 15;

// The addresses a compare looks at: [from, to) when the user gave a range, otherwise every
// address either file holds data at.
struct CompareRange {
  bool given = false;
  uint64_t from = 0;
  uint64_t to = 0;  // exclusive

  static CompareRange Everything() { return {}; }
  static CompareRange Of(uint64_t from, uint64_t to) { return {true, from, to}; }
  // "x2000–x8000", the end exclusive as the user typed it.
  std::string Text() const;
};

struct CompareOutcome {
  // One "[%08X] %02X != %02X\r\n" line per difference and the stop notice after the limit;
  // a line for data of either file outside a given range ("Not compared: data at 0x9000
  // lies outside the compared range x2000–x8000"); "The two files are identical!" only
  // when nothing differs and nothing lay outside.
  std::string text;
  bool identical = false;
};
CompareOutcome CompareImages(const SparseImage& image1, const SparseImage& image2,
                             const CompareRange& range);

// The dump of addresses 0..length-1 of an image: the HEX file's name, an empty line, then
// 32 bytes per line ("%08X: " and "%02X" each), lines ending in CR LF except the last.
std::string DumpText(const std::string& hexName, const SparseImage& image, uint64_t length);
// The size of that dump in bytes.
uint64_t DumpSize(const std::string& hexName, uint64_t length);
// Writes the dump to path completely or not at all: into a file beside it, renamed to path
// once whole. Empty on success, otherwise "cannot create PATH: REASON" (or write); an
// existing file at path is then left as it was.
std::string WriteDumpFile(const std::string& path, const std::string& hexName,
                          const SparseImage& image, uint64_t length);

// The whole compare of two HEX files over a range: load both whole, write "f1.txt" and
// "f2.txt" (addresses 0 up to the range's end, or to the end of the data) into dumpFolder
// when asked, build the text.
struct HexCompareResult {
  enum Outcome { Compared, CannotLoadFile1, CannotLoadFile2 };
  Outcome outcome = Compared;
  // The result text when compared, otherwise the notice for the user: "Cannot load file 1"
  // and on the next line the file's name and the system's reason where there is one.
  std::string text;
  // True only when the files hold the same bytes at every address either holds data at.
  bool identical = false;
  // One line per dump file that could not be written, naming it and the reason.
  std::vector<std::string> dumpProblems;
};
HexCompareResult CompareHexFiles(const std::string& file1, const std::string& file2,
                                 const CompareRange& range, bool writeDumps,
                                 const std::string& dumpFolder = "");
