/*
 * Reads a HEX file record by record and works out what writing it would do. Bytes inside the
 * window go through Place into the per-address bytes and lines arrays. Records that add something
 * new are kept for writing. Data outside the window is only gathered by NoteOutside into an
 * address range and a span of lines, which DescribeOutside turns into the problem text.
 * BlocksToErase works from the kept records, and Image from the filled arrays.
 */
#include "protocol/HexWritePlan.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "protocol/HEXFile.h"
#include "protocol/HexImage.h"
#include "support/Trace.h"

namespace {
constexpr uint32_t kNoLimit = 0xFFFFFFFF;
}  // namespace

bool HexWritePlan::Load(const std::string& fileName, const Window& window, uint32_t limit) {
  records.clear();
  lineCount = 0;
  problem.clear();
  refusal = Refusal::kNone;
  outsideLow.reset();
  outsideHigh.reset();
  windowStart = window.start;
  // An empty or inverted window gives size 0, so every record counts as outside it.
  const uint32_t size = window.end > window.start ? window.end - window.start : 0;
  bytes.assign(size, 0xFF);
  lines.assign(size, 0);
  HEXFile hex(fileName);
  if (hex.Open() != HEXFile::kOpenOk) {
    problem = hex.ProblemText();
    refusal = Refusal::kUnreadable;
    return false;
  }
  lineCount = hex.LineCount();
  int result;
  while ((result = hex.NextRecord()) == HEXFile::kData) {
    const uint64_t address = hex.FullAddress();
    uint32_t n = hex.Length();
    bool last = false;
    // Data from the limit on is cut, not refused. With limit 0x1000, a 16-byte record at 0x0FF8
    // keeps 8 bytes and ends the reading. A record at 0x1000 ends it with nothing taken.
    if (limit != kNoLimit) {
      if (address >= limit) {
        Trace(0, "write: jump1: %x \n", static_cast<uint32_t>(address));
        break;
      }
      if (address + n >= limit) {
        n = static_cast<uint32_t>(limit - address);
        last = true;
        Trace(0, "write: jump2: %x (len=%d) \n", static_cast<uint32_t>(address), n);
      }
    }
    if (n == 0) {
      if (last) break;
      continue;
    }
    const uint64_t end = address + n;
    // The number of records read so far names the line, and a kept record's progress is one more.
    const int32_t line = hex.RecordsRead();
    // A record that straddles a window edge notes only its outside part: with the window starting
    // at 0x1000, 32 bytes at 0x0FF0 note 0x0FF0..0x0FFF.
    if (address < window.start) NoteOutside(address, std::min<uint64_t>(end, window.start) - 1, line);
    if (end > window.end) NoteOutside(std::max<uint64_t>(address, window.end), end - 1, line);
    // Once data lies outside, the file is refused: the rest is read only to say how far.
    if (outsideLow) {
      refusal = Refusal::kOutside;
    } else {
      bool added = false;
      // Place fails only on a conflicting byte; the plan's records are then cleared and reading
      // stops at once.
      if (!Place(static_cast<uint32_t>(address), hex.Data(), n, line, &added)) {
        refusal = Refusal::kConflict;
        records.clear();
        return false;
      }
      // An exact repeat of bytes already placed writes nothing new.
      if (added) records.push_back({static_cast<uint32_t>(address), {hex.Data(), hex.Data() + n}, line + 1});
    }
    if (last) break;
  }
  // A loop ended by a result above kEnd is a read failure, and the reader's own problem text is
  // kept.
  if (result > HEXFile::kEnd) {
    problem = hex.ProblemText();
    refusal = Refusal::kUnreadable;
  } else if (refusal == Refusal::kOutside) {
    DescribeOutside(window);
  } else if (int32_t badLine = 0; ValidateHexFile(fileName, &badLine, &problem) != 0) {
    // Past the limit or the end record, the file must still be a HEX file throughout.
    Trace(1, "Invalid hex file!\n");
    Trace(1, "hex file check failed at line %d\n", badLine);
    refusal = Refusal::kUnreadable;
  }
  if (refusal == Refusal::kNone) return true;
  records.clear();
  return false;
}

bool HexWritePlan::Place(uint32_t address, const uint8_t* data, uint32_t count, int32_t line, bool* added) {
  for (uint32_t i = 0; i < count; ++i) {
    // Outside data never reaches Place, so at indexes the window's arrays.
    const size_t at = address + i - windowStart;
    // A line of 0 marks an address no record has given yet. The same byte given again passes
    // without counting as added.
    if (lines[at] == 0) {
      bytes[at] = data[i];
      lines[at] = line;
      *added = true;
    } else if (bytes[at] != data[i]) {
      char text[112];
      std::snprintf(text, sizeof text, "lines %d and %d both write 0x%04X: %02X and %02X", lines[at], line,
                    address + i, bytes[at], data[i]);
      problem = text;
      return false;
    }
  }
  return true;
}

void HexWritePlan::NoteOutside(uint64_t first, uint64_t last, int32_t line) {
  // The first call fixes the first outside line. Each later call moves the last line and widens
  // the low and high bounds.
  if (!outsideLow) outsideFirstLine = line;
  outsideLastLine = line;
  outsideLow = std::min(first, outsideLow.value_or(first));
  outsideHigh = std::max(last, outsideHigh.value_or(last));
}

void HexWritePlan::DescribeOutside(const Window& window) {
  char where[48];
  if (outsideFirstLine == outsideLastLine) {
    std::snprintf(where, sizeof where, "line %d: ", outsideFirstLine);
  } else {
    std::snprintf(where, sizeof where, "lines %d\u2013%d: ", outsideFirstLine, outsideLastLine);
  }
  char text[224];
  std::snprintf(text, sizeof text, "%sdata at 0x%04llX\u20130x%04llX lies outside %s (0x%04X\u20130x%04X)", where,
                static_cast<unsigned long long>(*outsideLow), static_cast<unsigned long long>(*outsideHigh),
                window.name.c_str(), window.start, window.end > window.start ? window.end - 1 : window.start);
  problem = text;
}

std::vector<uint32_t> HexWritePlan::BlocksToErase(uint32_t blockSize) const {
  std::vector<uint32_t> blocks;
  std::unordered_set<uint32_t> seen;
  for (const Record& r : records) {
    const uint32_t first = r.address / blockSize;
    // With blockSize 0x400, 32 bytes at 0x03F0 end at 0x040F, so they reach blocks 0 and 1 and add
    // 0x0000 and 0x0400, unless those were seen already.
    const uint32_t last = static_cast<uint32_t>((uint64_t{r.address} + r.bytes.size() - 1) / blockSize);
    for (uint32_t b = first; b <= last; ++b) {
      if (seen.insert(b).second) blocks.push_back(b * blockSize);
    }
  }
  return blocks;
}

std::vector<HexWritePlan::Run> HexWritePlan::Image() const {
  std::vector<Run> runs;
  for (size_t at = 0; at < lines.size(); ++at) {
    if (lines[at] == 0) continue;
    const uint32_t address = windowStart + static_cast<uint32_t>(at);
    // Addresses with data that follow each other join one run: data at 0x10..0x12 and at 0x14
    // gives a 3-byte run at 0x10 and a 1-byte run at 0x14.
    if (runs.empty() || runs.back().address + runs.back().bytes.size() != address) runs.push_back({address, {}});
    runs.back().bytes.push_back(bytes[at]);
  }
  return runs;
}
