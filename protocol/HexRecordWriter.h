#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes an Intel HEX file in the tool's form: upper-case digits, CR LF line ends, the
// extended linear address record (base 0) first, the end record last without a line end.
// Data at or above 64 KiB gets a further extended linear address record where its upper
// address half changes, so large images do not wrap onto their own start.
class HexRecordWriter {
 public:
  HexRecordWriter() = default;
  virtual ~HexRecordWriter();
  HexRecordWriter(const HexRecordWriter&) = delete;
  HexRecordWriter& operator=(const HexRecordWriter&) = delete;

  // Creates the file and writes the address record. False when it cannot be created.
  bool Create(const std::string& fileName);
  // One data record (split where it would cross a 64 KiB boundary); up to 255 bytes,
  // an empty record for none.
  void WriteData(uint32_t address, const uint8_t* bytes, uint32_t count);
  // A line of plain text, such as a read's error line, followed by a line end.
  void WriteText(const std::string& text);
  // Writes the end record and closes. False when any write failed.
  bool Finish();
  // Closes without the end record. False when any write failed.
  bool Abandon();

 private:
  void WriteRecord(uint8_t type, uint16_t address, const uint8_t* bytes, uint32_t count);
  void Put(const char* text, size_t length);
  bool Close();

  FILE* file = nullptr;
  uint32_t upperAddress = 0;
  bool ok = false;
};
