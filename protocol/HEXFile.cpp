#include "protocol/HEXFile.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "support/FileAccess.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;

constexpr std::array<int8_t, 256> MakeDigitTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<int8_t>(c - 'a' + 10);
  return table;
}
constexpr std::array<int8_t, 256> kDigit = MakeDigitTable();

// The byte written as two hexadecimal digits at text[0..1], or -1 when they are not digits.
inline int HexByte(const char* text) {
  int high = kDigit[static_cast<uint8_t>(text[0])];
  int low = kDigit[static_cast<uint8_t>(text[1])];
  if (high < 0 || low < 0) return -1;
  return (high << 4) | low;
}

std::string Hex2(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

}  // namespace

HEXFile::HEXFile(std::string fileName) : fileName(std::move(fileName)) {}

HEXFile::~HEXFile() { Close(); }

void HEXFile::Close() {
  if (file) std::fclose(file);
  file = nullptr;
  bufferPos = bufferEnd = 0;
  atEof = false;
}

bool HEXFile::Refill() {
  // Called only once the buffer is used up.
  bufferPos = bufferEnd = 0;
  if (atEof) return false;
  bufferEnd = std::fread(buffer.data(), 1, buffer.size(), file);
  if (bufferEnd == 0) atEof = true;
  return bufferEnd > 0;
}

HEXFile::Line HEXFile::ReadLine() {
  lineLength = 0;
  lineEndLength = 0;
  if (!file) return Line::None;
  bool tooLong = false;
  bool any = false;
  for (;;) {
    if (bufferPos == bufferEnd && !Refill()) break;
    any = true;
    const char* start = buffer.data() + bufferPos;
    size_t available = bufferEnd - bufferPos;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    size_t take = newline ? static_cast<size_t>(newline - start) : available;
    if (!tooLong) {
      // One character more than allowed may be a carriage return before the line feed.
      if (lineLength + take <= kMaxLine + 1) {
        std::memcpy(line + lineLength, start, take);
        lineLength += take;
      } else {
        tooLong = true;
      }
    }
    bufferPos += take;
    if (newline) {
      ++bufferPos;
      lineEndLength = 1;
      break;
    }
  }
  if (!any) return Line::None;
  ++linesRead;
  if (!tooLong && lineLength > 0 && line[lineLength - 1] == '\r' && lineEndLength == 1) {
    --lineLength;
    lineEndLength = 2;
  }
  if (tooLong || lineLength > kMaxLine) {
    lineLength = 0;
    return Line::TooLong;
  }
  line[lineLength] = '\0';
  return Line::Ok;
}

std::string HEXFile::ProblemText() const {
  if (problemLine == 0) return problem;
  return "line " + std::to_string(problemLine) + ": " + problem;
}

int HEXFile::Fail(int result, std::string reason) {
  problem = std::move(reason);
  problemLine = linesRead;
  return result;
}

std::string HEXFile::FormProblem(Line result) const {
  if (result == Line::TooLong) return "line longer than " + std::to_string(kMaxLine) + " characters";
  if (lineLength == 0) return "empty line";
  if (line[0] != ':') return "not a record";
  return "record too short";
}

int HEXFile::Open() {
  Close();
  segmentBase = linearBase = recordAddress = 0;
  recordsRead = lineCount = linesRead = 0;
  problem.clear();
  problemLine = 0;
  // A directory opens on some systems, then reads as nothing: it would pass for an empty
  // file.
  if (FileAccess::IsDirectory(fileName))
    return Fail(kCannotOpen, FileAccess::Describe("open", fileName, EISDIR));
  file = FileAccess::Open(fileName, "rb");
  if (!file) return Fail(kCannotOpen, FileAccess::Describe("open", fileName, errno));
  buffer.resize(kBufferSize);
  for (;;) {
    Line result = ReadLine();
    if (result == Line::None) break;
    ++lineCount;
    // A line that holds more than its record is refused here already, so that a loader
    // that stops early (at the end of its buffer) cannot take it for a good file.
    std::string problem =
        result == Line::TooLong || lineLength + lineEndLength < 9 || line[0] != ':'
            ? FormProblem(result)
            : ExcessProblem();
    if (!problem.empty()) {
      Fail(kNotHex, std::move(problem));
      Close();
      return kNotHex;
    }
  }
  Rewind();
  return kOpenOk;
}

void HEXFile::Rewind() {
  recordsRead = linesRead = 0;
  segmentBase = linearBase = recordAddress = 0;
  if (!file) return;
  std::rewind(file);
  bufferPos = bufferEnd = 0;
  atEof = false;
}

std::string HEXFile::ExcessProblem() const {
  const int count = HexByte(line + 1);
  if (count < 0) return {};
  const size_t end = 9 + 2 * static_cast<size_t>(count) + 2;
  // Spaces and tabs an editor left at the end of the line are no record.
  size_t last = lineLength;
  while (last > end && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
  if (last <= end) return {};
  std::string text = std::to_string(last - end) + (last - end == 1 ? " character" : " characters") +
                     " after the record's checksum";
  if (std::memchr(line + end, ':', last - end)) text += ": two records on one line?";
  return text;
}

std::string HEXFile::DigitProblem(size_t from, size_t to) const {
  for (size_t i = from; i < to && i < lineLength; ++i) {
    if (kDigit[static_cast<uint8_t>(line[i])] < 0) {
      return "character " + std::to_string(i + 1) + " is not a hexadecimal digit";
    }
  }
  return "not a record";
}

int HEXFile::NextRecord() {
  problem.clear();
  problemLine = 0;
  for (;;) {
    Line result = ReadLine();
    if (result == Line::None) return kEnd;
    if (result == Line::TooLong || lineLength < 9 || line[0] != ':') return Fail(kBadLine, FormProblem(result));
    ++recordsRead;

    int count = HexByte(line + 1);
    int addressHigh = HexByte(line + 3);
    int addressLow = HexByte(line + 5);
    int type = HexByte(line + 7);
    if (count < 0 || addressHigh < 0 || addressLow < 0 || type < 0) return Fail(kBadLine, DigitProblem(1, 9));
    recordAddress = static_cast<uint32_t>((addressHigh << 8) | addressLow);
    recordLength = 0;

    // Data and checksum must both be on the line; a short line counts as a checksum error.
    // A record without data has its checksum too, compared like any other: every tool
    // writes it, and one that does not match is a damaged line.
    const size_t needed = 9 + 2 * static_cast<size_t>(count) + 2;
    if (lineLength < needed) {
      return Fail(kChecksum, "byte count " + Hex2(count) + " needs " + std::to_string(needed) +
                                 " characters, the line has " + std::to_string(lineLength));
    }
    unsigned sum = static_cast<unsigned>(count + addressHigh + addressLow + type);
    for (int i = 0; i < count; ++i) {
      int value = HexByte(line + 9 + 2 * i);
      if (value < 0) return Fail(kBadLine, DigitProblem(9, needed));
      data[i] = static_cast<uint8_t>(value);
      sum += static_cast<unsigned>(value);
    }
    int checksum = HexByte(line + 9 + 2 * count);
    if (checksum < 0) return Fail(kBadLine, DigitProblem(9, needed));
    recordLength = static_cast<uint32_t>(count);
    const int expected = static_cast<uint8_t>(-sum);
    if (expected != checksum)
      return Fail(kChecksum, "checksum is " + Hex2(checksum) + ", expected " + Hex2(expected));
    if (std::string excess = ExcessProblem(); !excess.empty())
      return Fail(kBadLine, std::move(excess));

    switch (type) {
      case 0x00:
        return kData;
      case 0x01:
        return kEnd;
      case 0x02:
      case 0x04: {
        // The base value is the record's two data bytes; anything else is not a record.
        if (count != 2) return Fail(kBadLine, "record type " + Hex2(type) + " must hold 2 data bytes");
        uint32_t value = (uint32_t{data[0]} << 8) | data[1];
        recordLength = 0;
        if (type == 0x02) {
          segmentBase = value << 4;
        } else {
          linearBase = value << 16;
        }
        continue;
      }
      case 0x03:
      case 0x05:
        // Start addresses (CS:IP, or a 32-bit one) that linkers and objcopy write: they
        // carry nothing for the module's memories, so they are read and passed over.
        if (count != 4) return Fail(kBadLine, "record type " + Hex2(type) + " must hold 4 data bytes");
        recordLength = 0;
        continue;
      default:
        return Fail(kUnsupportedType, "record type " + Hex2(type) + " is not supported");
    }
  }
}
