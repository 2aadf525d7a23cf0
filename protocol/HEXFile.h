#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Iterates over the records of an Intel HEX file: data (00), end of file (01), extended
// segment address (02) and extended linear address (04). Lower-case digits are accepted.
// A line is one record: after its checksum only the line end (LF or CR LF), and spaces or
// tabs before it.
class HEXFile {
 public:
  // Results of Open.
  static constexpr int kOpenOk = 0;
  static constexpr int kCannotOpen = 1;
  static constexpr int kNotHex = 2;
  // Results of NextRecord.
  static constexpr int kData = 0;
  static constexpr int kEnd = 1;
  static constexpr int kBadLine = 2;
  static constexpr int kChecksum = 4;
  static constexpr int kUnsupportedType = 5;

  // Longest line accepted, line end not counted. A record of 255 data bytes needs 521.
  static constexpr size_t kMaxLine = 766;

  explicit HEXFile(std::string fileName);
  virtual ~HEXFile();
  HEXFile(const HEXFile&) = delete;
  HEXFile& operator=(const HEXFile&) = delete;

  // Counts the lines and checks that each looks like a record (at least 9 characters with
  // its line end, starting with ':', not overlong, nothing after its checksum but spaces
  // and tabs). 0 ok, 1 cannot open, 2 not a HEX file.
  int Open();
  // 0 data record, 1 end (end record or end of file), 2 bad line, 4 checksum error,
  // 5 unsupported record type. Address and start-address records are consumed on the way.
  int NextRecord();
  void Rewind();

  // Segment base + linear base + the record's address field, modulo 2^32.
  uint32_t Address() const { return static_cast<uint32_t>(FullAddress()); }
  // The same without the wrap: a record above 4 GiB is recognisable as such.
  uint64_t FullAddress() const { return uint64_t{segmentBase} + linearBase + recordAddress; }
  uint32_t Length() const { return recordLength; }
  const uint8_t* Data() const { return data; }
  int32_t RecordsRead() const { return recordsRead; }
  int32_t LineCount() const { return lineCount; }

  // Why the last Open or NextRecord failed, for the user: "record type 06 is not
  // supported", "checksum is 3A, expected 3B", "not a record", "empty line", ... Empty
  // after a success. ProblemLine is the 1-based line it concerns (0 when none).
  const std::string& Problem() const { return problem; }
  int32_t ProblemLine() const { return problemLine; }
  // "line 7: record type 06 is not supported", or the problem alone without a line.
  std::string ProblemText() const;

 private:
  enum class Line { Ok, TooLong, None };
  Line ReadLine();
  // Records the problem of the current line and returns the result code.
  int Fail(int result, std::string reason);
  // Why the current line (read whole) cannot be a record at all; empty when it can.
  std::string FormProblem(Line result) const;
  // What follows the current line's record after its checksum, other than spaces and
  // tabs: "43 characters after the record's checksum: two records on one line?". Empty
  // when nothing does, or when the line is too short to tell.
  std::string ExcessProblem() const;
  // Names the first character in [from, to) of the current line that is not a digit.
  std::string DigitProblem(size_t from, size_t to) const;
  bool Refill();
  void Close();

  uint32_t segmentBase = 0;
  uint32_t linearBase = 0;
  uint32_t recordAddress = 0;
  uint32_t recordLength = 0;
  int32_t recordsRead = 0;
  int32_t lineCount = 0;
  int32_t linesRead = 0;  // every line, records or not, since Open or Rewind
  std::string problem;
  int32_t problemLine = 0;
  std::string fileName;
  FILE* file = nullptr;
  uint8_t data[256] = {};

  // The current line without its line end; lineEndLength says how many line end
  // characters followed it in the file.
  char line[kMaxLine + 1] = {};
  size_t lineLength = 0;
  size_t lineEndLength = 0;

  // Read buffer: lines are cut out of it without copying the file twice.
  std::vector<char> buffer;
  size_t bufferPos = 0;
  size_t bufferEnd = 0;
  bool atEof = false;
};
