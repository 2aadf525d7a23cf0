/*
 * Converts between a flat byte buffer and Intel HEX files, and checks a whole HEX file. Writing
 * goes through HexRecordWriter. Loading and checking both pull records from HEXFile until it
 * reports the end or a fault, whose line and text then become the problem.
 */
#include "protocol/HexImage.h"

#include <algorithm>
#include <cstring>

#include "protocol/HEXFile.h"
#include "protocol/HexRecordWriter.h"
#include "support/Trace.h"

bool WriteHexImage(uint32_t recordLength, const std::string& fileName, const uint8_t* data,
                   uint32_t length) {
  // A record's length field is one byte, so 1..255.
  if (recordLength == 0 || recordLength > 255) return false;
  HexRecordWriter writer;
  if (!writer.Create(fileName)) return false;
  for (uint32_t c = 0; c < length; c += recordLength) {
    writer.WriteData(c, data + c, std::min(recordLength, length - c));
    // For length 0xFFFFFFF0 and 32-byte records, the last step starts at c = 0xFFFFFFE0 with 16
    // bytes left, and this break stops c from wrapping to 0.
    if (length - c <= recordLength) break;  // c + recordLength might wrap
  }
  return writer.Finish();
}

bool LoadHexImage(uint8_t* buffer, uint32_t length, const std::string& fileName, std::string* problem) {
  // Addresses no record covers keep 0xFF.
  if (length > 0) std::memset(buffer, 0xFF, length);
  if (problem) problem->clear();
  HEXFile hex(fileName);
  if (hex.Open() != HEXFile::kOpenOk) {
    Trace(1, "Invalid hex file!\n");
    if (problem) *problem = hex.ProblemText();
    return false;
  }
  for (;;) {
    int result = hex.NextRecord();
    if (result == HEXFile::kEnd) return true;
    if (result != HEXFile::kData) {
      if (problem) *problem = hex.ProblemText();
      return false;
    }
    // 64-bit positions: an address past 4 GiB lies beyond the buffer, not at its start.
    uint64_t position = hex.FullAddress();
    // For length 0x100, a 16-byte record at 0xF8 copies 8 bytes and stops loading, and a record at
    // 0x100 stops it at once; later records are not read.
    if (position >= length) return true;
    uint64_t fit = std::min<uint64_t>(hex.Length(), length - position);
    std::memcpy(buffer + position, hex.Data(), fit);
    if (fit < hex.Length()) return true;
  }
}

int ValidateHexFile(const std::string& fileName, int32_t* badLine, std::string* problem) {
  if (badLine) *badLine = 0;
  if (problem) problem->clear();
  HEXFile hex(fileName);
  auto fail = [&](int result) {
    if (badLine) *badLine = hex.ProblemLine();
    if (problem) *problem = hex.ProblemText();
    return result;
  };
  int opened = hex.Open();
  if (opened != HEXFile::kOpenOk) return fail(opened);
  bool ended = false;
  int32_t dataRecords = 0;
  for (;;) {
    // kEnd without a new record read means the file ran out. After an end record, the remaining
    // lines are still checked, but data records there do not count.
    int32_t before = hex.RecordsRead();
    int result = hex.NextRecord();
    if (result == HEXFile::kData) {
      if (!ended) ++dataRecords;
      continue;
    }
    if (result == HEXFile::kEnd) {
      // End of the file: RecordsRead did not move. An end record: check the rest too.
      if (hex.RecordsRead() == before) break;
      ended = true;
      continue;
    }
    return fail(result);
  }
  if (dataRecords > 0) return 0;
  if (problem) *problem = "the file holds no data record";
  return kHexNoData;
}
