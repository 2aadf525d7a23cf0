#pragma once

#include <cstdint>
#include <string>

#include "support/SaveFile.h"

// Writes an Intel HEX file in the tool's form: upper-case digits, CR LF line ends, the
// extended linear address record (base 0) first, the end record last. The file appears
// only when Finish succeeds; until then a file of that name stays as it was.
// Data at or above 64 KiB gets a further extended linear address record where its upper
// address half changes, so large images do not wrap onto their own start.
class HexRecordWriter {
 public:
  HexRecordWriter() = default;
  virtual ~HexRecordWriter() = default;
  HexRecordWriter(const HexRecordWriter&) = delete;
  HexRecordWriter& operator=(const HexRecordWriter&) = delete;

  // Creates the file and writes the address record. False when it cannot be created;
  // Problem() says why.
  bool Create(const std::string& fileName);
  // One data record (split where it would cross a 64 KiB boundary); up to 255 bytes,
  // an empty record for none.
  void WriteData(uint32_t address, const uint8_t* bytes, uint32_t count);
  // Writes the end record and puts the file in place. False when any write failed;
  // Problem() says why, and the file of that name is as it was.
  bool Finish();
  // Drops what was written.
  void Abandon();
  // "cannot create PATH: REASON" or "cannot write PATH: REASON".
  const std::string& Problem() const { return file.Problem(); }

 private:
  void WriteRecord(uint8_t type, uint16_t address, const uint8_t* bytes, uint32_t count);
  void Put(const char* text, size_t length);

  SaveFile file;
  uint32_t upperAddress = 0;
};
