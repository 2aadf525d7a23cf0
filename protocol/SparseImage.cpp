/*
 * Loads a HEX file's data records into runs, a map from a start address to consecutive bytes. Any
 * address that no record filled reads as 0xFF. Store merges the new bytes with every run they
 * overlap or touch, so a later record overwrites earlier bytes and no two runs are left adjacent.
 * At, Read and HasDataIn find the run that holds an address with upper_bound and one step back.
 */
#include "protocol/SparseImage.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "protocol/HEXFile.h"

bool SparseImage::Load(const std::string& fileName, uint64_t end, std::string* problem) {
  runs.clear();
  if (problem) problem->clear();
  HEXFile hex(fileName);
  if (hex.Open() != HEXFile::kOpenOk) {
    if (problem) *problem = hex.ProblemText();
    return false;
  }
  for (;;) {
    const int result = hex.NextRecord();
    if (result == HEXFile::kEnd) return true;
    // Any result other than data or end throws away what was stored, so a failed load leaves the
    // image empty.
    if (result != HEXFile::kData) {
      runs.clear();
      if (problem) *problem = hex.ProblemText();
      return false;
    }
    const uint64_t position = hex.FullAddress();
    // Loading stops, as a success, at the first record that reaches end. A record at or past end
    // is dropped, and a straddling one keeps only its bytes below end: 16 bytes at end - 4 keep 4.
    // Records after it are not read.
    if (position >= end) return true;
    const uint64_t fit = std::min<uint64_t>(hex.Length(), end - position);
    Store(position, hex.Data(), static_cast<size_t>(fit));
    if (fit < hex.Length()) return true;
  }
}

void SparseImage::Store(uint64_t address, const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  const uint64_t last = address + count;
  // The first run that ends at or after address: runs before it stay apart.
  auto first = runs.upper_bound(address);
  if (first != runs.begin()) {
    auto before = std::prev(first);
    // A run that ends exactly at address counts as well, so bytes that follow it on directly
    // extend it rather than starting a new run.
    if (before->first + before->second.size() >= address) first = before;
  }
  // The runs from first up to the last one starting at or before `last` merge with the new
  // bytes.
  auto stop = first;
  while (stop != runs.end() && stop->first <= last) ++stop;
  // No run overlaps or touches the new bytes, so they become a run of their own.
  if (first == stop) {
    runs.emplace_hint(stop, address, std::vector<uint8_t>(bytes, bytes + count));
    return;
  }
  if (std::next(first) == stop && first->first <= address) {
    // The common case of a file's records in order: the bytes extend or overwrite one run.
    std::vector<uint8_t>& run = first->second;
    const size_t offset = static_cast<size_t>(address - first->first);
    if (run.size() < offset + count) run.resize(offset + count);
    std::memcpy(run.data() + offset, bytes, count);
    return;
  }
  // Several runs meet the new bytes, or the bytes start before the one run they meet. All of them
  // are copied into one vector, and the new bytes are laid on top. For example, runs at 0x10 and
  // 0x18 of 4 bytes each, plus 4 bytes at 0x14, become one 12-byte run at 0x10.
  const uint64_t start = std::min(address, first->first);
  const auto lastRun = std::prev(stop);
  const uint64_t finish = std::max(last, lastRun->first + lastRun->second.size());
  std::vector<uint8_t> merged(static_cast<size_t>(finish - start), 0xFF);
  for (auto it = first; it != stop; ++it) {
    std::copy(it->second.begin(), it->second.end(), merged.begin() + static_cast<std::ptrdiff_t>(it->first - start));
  }
  std::memcpy(merged.data() + (address - start), bytes, count);
  runs.erase(first, stop);
  runs.emplace(start, std::move(merged));
}

uint8_t SparseImage::At(uint64_t address) const {
  auto it = runs.upper_bound(address);
  // An address before the first run, or past the end of the run before it, reads as 0xFF.
  if (it == runs.begin()) return 0xFF;
  --it;
  const uint64_t offset = address - it->first;
  return offset < it->second.size() ? it->second[offset] : 0xFF;
}

void SparseImage::Read(uint64_t from, size_t count, uint8_t* out) const {
  std::memset(out, 0xFF, count);
  const uint64_t to = from + count;
  auto it = runs.upper_bound(from);
  // Steps back to the run that may start before from and still reach into the range.
  if (it != runs.begin()) --it;
  for (; it != runs.end() && it->first < to; ++it) {
    const uint64_t runEnd = it->first + it->second.size();
    const uint64_t a = std::max(from, it->first);
    const uint64_t b = std::min(to, runEnd);
    if (a < b) std::memcpy(out + (a - from), it->second.data() + (a - it->first), static_cast<size_t>(b - a));
  }
}

bool SparseImage::HasDataIn(uint64_t from, uint64_t to) const {
  auto it = runs.upper_bound(from);
  if (it != runs.begin()) {
    auto before = std::prev(it);
    // from lies inside a run, so the range holds data unless it is empty.
    if (before->first + before->second.size() > from) return from < to;
  }
  return it != runs.end() && it->first < to;
}
