#include "protocol/HexWritePlan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "protocol/HEXFile.h"
#include "protocol/HexImage.h"
#include "support/Trace.h"

namespace {
constexpr uint32_t kNoLimit = 0xFFFFFFFF;
}  // namespace

bool HexWritePlan::Load(const std::string& fileName, uint64_t addressSpace, uint32_t limit) {
  records.clear();
  lineCount = 0;
  problem.clear();
  int32_t line = 0;
  if (int check = ValidateHexFile(fileName, &line, &problem); check != 0) {
    Trace(1, "Invalid hex file!\n");
    Trace(1, "hex file check failed: %d at line %d\n", check, line);
    return false;
  }
  HEXFile hex(fileName);
  if (hex.Open() != HEXFile::kOpenOk) {
    problem = hex.ProblemText();
    return false;
  }
  lineCount = hex.LineCount();
  while (hex.NextRecord() == HEXFile::kData) {
    uint64_t address = hex.FullAddress();
    uint32_t n = hex.Length();
    bool last = false;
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
    // A request names its address in a few bytes: anything beyond would be written
    // somewhere else.
    if (address + n > addressSpace) {
      char text[96];
      std::snprintf(text, sizeof text, "line %d: data at 0x%llX lies beyond the memory's last address 0x%llX",
                    hex.RecordsRead(), static_cast<unsigned long long>(address),
                    static_cast<unsigned long long>(addressSpace - 1));
      problem = text;
      records.clear();
      return false;
    }
    records.push_back({static_cast<uint32_t>(address), {hex.Data(), hex.Data() + n}, hex.RecordsRead() + 1});
    if (last) break;
  }
  return true;
}

std::vector<uint32_t> HexWritePlan::BlocksToErase(uint32_t blockSize) const {
  std::vector<uint32_t> blocks;
  std::unordered_set<uint32_t> seen;
  for (const Record& r : records) {
    if (r.bytes.empty()) continue;
    const uint32_t first = r.address / blockSize;
    const uint32_t last = static_cast<uint32_t>((uint64_t{r.address} + r.bytes.size() - 1) / blockSize);
    for (uint32_t b = first; b <= last; ++b) {
      if (seen.insert(b).second) blocks.push_back(b * blockSize);
    }
  }
  return blocks;
}

std::vector<HexWritePlan::Run> HexWritePlan::Image() const {
  // Spans in address order, merged where they touch or overlap.
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  for (const Record& r : records) {
    if (!r.bytes.empty()) spans.emplace_back(r.address, uint64_t{r.address} + r.bytes.size());
  }
  std::sort(spans.begin(), spans.end());
  std::vector<Run> runs;
  std::vector<uint64_t> ends;
  for (const auto& [start, end] : spans) {
    if (!runs.empty() && start <= ends.back()) {
      ends.back() = std::max(ends.back(), end);
    } else {
      runs.push_back({static_cast<uint32_t>(start), {}});
      ends.push_back(end);
    }
  }
  for (size_t i = 0; i < runs.size(); ++i) runs[i].bytes.resize(ends[i] - runs[i].address);
  // Then the bytes, in file order, so that a later record overrides an earlier one.
  for (const Record& r : records) {
    if (r.bytes.empty()) continue;
    auto it = std::upper_bound(runs.begin(), runs.end(), r.address,
                               [](uint32_t address, const Run& run) { return address < run.address; });
    Run& run = *(it - 1);
    std::memcpy(run.bytes.data() + (r.address - run.address), r.bytes.data(), r.bytes.size());
  }
  return runs;
}

std::optional<uint32_t> HexWritePlan::LowestAddressBelow(uint32_t bound) const {
  std::optional<uint32_t> lowest;
  for (const Record& r : records) {
    if (!r.bytes.empty() && r.address < bound && (!lowest || r.address < *lowest)) lowest = r.address;
  }
  return lowest;
}
