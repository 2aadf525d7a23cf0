/*
 * Compares two sparse memory images and writes hexadecimal dumps of an image, either into one
 * string or streamed to a file. CompareHexFiles loads both HEX files whole and passes them to
 * CompareImages. CompareImages reads only the merged ranges where either image holds data, in
 * chunks, and notes data outside a given range. CompareHexFiles then has WriteDumpFile write
 * "f1.txt" and "f2.txt" up to the same end address. DumpProducer builds the dump one chunk at a
 * time into a reused string: WriteDumpFile writes and clears it after each chunk, while DumpText
 * lets it grow whole.
 */
#include "protocol/HexCompare.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/FileAccess.h"
#include "support/SaveFile.h"

namespace {

// Bytes per dump line, so a full line is "AAAAAAAA: " followed by 64 hex digits.
constexpr uint32_t kPerLine = 32;
// Addresses compared or dumped per step.
constexpr uint32_t kChunk = 1 << 16;

// Merged address ranges below end where at least one image holds data.
std::vector<std::pair<uint64_t, uint64_t>> DataRanges(const SparseImage& image1, const SparseImage& image2,
                                                      uint64_t end) {
  // Blocks that start at or past end are dropped, and the rest are cut off at end; blocks from
  // both images share one list.
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  for (const SparseImage* image : {&image1, &image2}) {
    for (const auto& [start, bytes] : image->Data()) {
      if (start < end) ranges.emplace_back(start, std::min<uint64_t>(start + bytes.size(), end));
    }
  }
  // After sorting by start, a range that overlaps or touches the last merged one extends it:
  // [0,10), [5,20), [20,30) merge into [0,30).
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<uint64_t, uint64_t>> merged;
  for (const auto& range : ranges) {
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

// Writes the most significant nibble first, in exactly digits places, so higher bits are dropped:
// 0x1A3 with 2 digits gives "A3".
void AppendHex(std::string& text, uint64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0x0F];
}

// Produces the dump text piece by piece, so that a dump of gigabytes never sits in memory.
class DumpProducer {
 public:
  // Keeps a reference to image, which must outlive the producer. The header ends in CR LF and
  // every line begins with one, so an empty line follows the name and the last line has no line
  // break.
  DumpProducer(const std::string& hexName, const SparseImage& image, uint64_t length)
      : image(image), length(length), text(hexName + "\r\n") {}

  // Appends the lines of the next chunk; false when there is nothing left.
  bool Next() {
    if (next >= length) return false;
    const uint64_t stop = std::min<uint64_t>(next + kChunk, length);
    // A chunk without data is written as 'F's without reading the image.
    if (!image.HasDataIn(next, stop)) {
      for (uint64_t line = next; line < stop; line += kPerLine) AppendLine(line, nullptr, Count(line, stop));
    } else {
      image.Read(next, static_cast<size_t>(stop - next), bytes);
      for (uint64_t line = next; line < stop; line += kPerLine) AppendLine(line, bytes + (line - next), Count(line, stop));
    }
    next = stop;
    return true;
  }
  std::string& Text() { return text; }

 private:
  // Only the last line of the dump can be short: for length 40, the line at 0 holds 32 bytes and
  // the line at 32 holds 8.
  static uint32_t Count(uint64_t line, uint64_t stop) { return static_cast<uint32_t>(std::min<uint64_t>(kPerLine, stop - line)); }

  void AppendLine(uint64_t address, const uint8_t* data, uint32_t count) {
    text += "\r\n";
    AppendHex(text, address, 8);
    text += ": ";
    if (!data) {
      text.append(2 * count, 'F');
      return;
    }
    for (uint32_t i = 0; i < count; ++i) AppendHex(text, data[i], 2);
  }

  const SparseImage& image;
  uint64_t length;
  uint64_t next = 0;
  std::string text;
  uint8_t bytes[kChunk];
};

}  // namespace

// "%04llX" pads to at least four digits, so a start of 0x200 shows as "x0200"; 48 bytes hold two
// full 16-digit values.
std::string CompareRange::Text() const {
  char text[48];
  // The dash is an en dash, as in "x2000–x8000".
  std::snprintf(text, sizeof text, "x%04llX\u2013x%04llX", static_cast<unsigned long long>(from),
                static_cast<unsigned long long>(to));
  return text;
}

CompareOutcome CompareImages(const SparseImage& image1, const SparseImage& image2,
                             const CompareRange& range) {
  // Without a range, the compare starts at 0 and runs to the larger of the two data ends.
  const uint64_t from = range.given ? range.from : 0;
  const uint64_t end = range.given ? range.to : std::max(image1.DataEnd(), image2.DataEnd());
  std::string result;
  int listed = 0;
  char line[112];
  std::vector<uint8_t> bytes1(kChunk), bytes2(kChunk);
  for (auto [first, to] : DataRanges(image1, image2, end)) {
    first = std::max(first, from);
    // listed reaches 16 only after the stop notice, which ends this loop and, at the break below,
    // the outer one.
    for (uint64_t chunk = first; chunk < to && listed <= kMaxListedDifferences; chunk += kChunk) {
      const size_t count = static_cast<size_t>(std::min<uint64_t>(kChunk, to - chunk));
      image1.Read(chunk, count, bytes1.data());
      image2.Read(chunk, count, bytes2.data());
      for (size_t i = 0; i < count; ++i) {
        if (bytes1[i] == bytes2[i]) continue;
        if (listed == kMaxListedDifferences) {
          result += "More than 15 differences found\r\nComparing stopped!\n";
          ++listed;
          break;
        }
        std::snprintf(line, sizeof line, "[%08X] %02X != %02X\r\n", static_cast<unsigned>(chunk + i), bytes1[i], bytes2[i]);
        result += line;
        ++listed;
      }
    }
    if (listed > kMaxListedDifferences) break;
  }
  // Data the range left out is said, below it and beyond it, so that a range cannot pass
  // for the whole files.
  bool outside = false;
  // below is the lowest block start under from, even when the block reaches into the range. last
  // is the first address of a block at or past end, and it is kept when the block has data there:
  // for range x2000–x8000, a block at 0x7000 of 0x3000 bytes gives 0x8000.
  if (range.given) {
    std::optional<uint64_t> below, beyond;
    for (const SparseImage* image : {&image1, &image2}) {
      for (const auto& [start, bytes] : image->Data()) {
        if (start < from) below = std::min(below.value_or(start), start);
        const uint64_t last = std::max(start, end);
        if (last < start + bytes.size()) beyond = std::min(beyond.value_or(last), last);
      }
    }
    for (const std::optional<uint64_t>& at : {below, beyond}) {
      if (!at) continue;
      std::snprintf(line, sizeof line,
                    "Not compared: data at 0x%04llX lies outside the compared range %s\r\n",
                    static_cast<unsigned long long>(*at), range.Text().c_str());
      result += line;
      outside = true;
    }
  }
  // Any listed difference or any data outside the range makes identical false; otherwise the text
  // is replaced by the identical notice.
  const bool identical = listed == 0 && !outside;
  if (identical) result = "The two files are identical!";
  return {result, identical};
}

std::string DumpText(const std::string& hexName, const SparseImage& image, uint64_t length) {
  // Allocated on the heap because the producer carries a 64 KiB byte buffer.
  auto producer = std::make_unique<DumpProducer>(hexName, image, length);
  while (producer->Next()) {
  }
  return std::move(producer->Text());
}

// Name plus CR LF, then per line CR LF, 8 digits and ": " (12 bytes), plus 2 per byte: "a.hex"
// with length 40 gives 5+2+2·12+80 = 111.
uint64_t DumpSize(const std::string& hexName, uint64_t length) {
  const uint64_t lines = (length + kPerLine - 1) / kPerLine;
  return hexName.size() + 2 + lines * (2 + 8 + 2) + 2 * length;
}

std::string WriteDumpFile(const std::string& path, const std::string& hexName,
                          const SparseImage& image, uint64_t length) {
  SaveFile file(path);
  if (!file.Open()) return file.Problem();
  // A dump that cannot fit is refused before minutes of writing end in a full disk. A
  // stream has no room to weigh.
  std::error_code unknown;
  // Errors from absolute or space land in unknown, and the space check is then skipped.
  const std::filesystem::path folder =
      std::filesystem::absolute(FileAccess::PathOf(file.Destination().path), unknown).parent_path();
  const std::filesystem::space_info room = std::filesystem::space(folder, unknown);
  if (!file.Streaming() && !unknown && room.available < DumpSize(hexName, length)) {
    return FileAccess::Describe("write", path, ENOSPC);
  }
  auto producer = std::make_unique<DumpProducer>(hexName, image, length);
  bool more = true;
  bool ok = true;
  // The header is written even when Next returns false on the first call, so length 0 still yields
  // the name line. Writing stops at the first failed write.
  while (ok && more) {
    more = producer->Next();
    std::string& text = producer->Text();
    ok = file.Write(text.data(), text.size());
    text.clear();
  }
  return file.Commit() ? std::string() : file.Problem();
}

HexCompareResult CompareHexFiles(const std::string& file1, const std::string& file2,
                                 const CompareRange& range, bool writeDumps,
                                 const std::string& dumpFolder) {
  SparseImage image1;
  SparseImage image2;
  const struct {
    const std::string& name;
    SparseImage& image;
    HexCompareResult::Outcome failure;
    const char* text;
  } files[] = {{file1, image1, HexCompareResult::CannotLoadFile1, "Cannot load file 1"},
               {file2, image2, HexCompareResult::CannotLoadFile2, "Cannot load file 2"}};
  // The loop returns at the first file that fails, so file 2 is not loaded when file 1 fails.
  for (const auto& file : files) {
    // The notice names the file; the line below it says where and why.
    // Whole: data beyond the range is not compared, but it is said.
    if (std::string problem; !file.image.Load(file.name, SparseImage::kWholeFile, &problem)) {
      return {file.failure, problem.empty() ? file.text : file.text + ("\n" + problem), false, {}};
    }
  }
  CompareOutcome compared = CompareImages(image1, image2, range);
  HexCompareResult result{
      HexCompareResult::Compared, std::move(compared.text), compared.identical, {}};
  // Failed dumps are only listed and change neither outcome nor identical.
  if (writeDumps) {
    const uint64_t end = range.given ? range.to : std::max(image1.DataEnd(), image2.DataEnd());
    const std::string prefix = dumpFolder.empty() ? "" : dumpFolder + "/";
    for (const auto& [dump, file] : {std::pair{"f1.txt", &files[0]}, std::pair{"f2.txt", &files[1]}}) {
      std::string problem = WriteDumpFile(prefix + dump, file->name, file->image, end);
      if (!problem.empty()) result.dumpProblems.push_back(std::move(problem));
    }
  }
  return result;
}
