#pragma once

#include <cstdint>
#include <string>

// Writes data[0..length) as an Intel HEX file in records of recordLength bytes (1..255),
// addresses from 0. False when the file cannot be written or recordLength is out of range.
bool WriteHexImage(uint32_t recordLength, const std::string& fileName, const uint8_t* data,
                   uint32_t length);

// Fills buffer[0..length) with 0xFF, then with the file's data records. Loading ends (true)
// at the end record, at the end of the file, or at the first byte that falls at or beyond
// length. False when the file cannot be opened, is not a HEX file, or a record is bad;
// problem (optional) then says where and why ("line 3: checksum is 3A, expected 3B").
bool LoadHexImage(uint8_t* buffer, uint32_t length, const std::string& fileName,
                  std::string* problem = nullptr);

// Result of ValidateHexFile beyond HEXFile's codes: the file holds no data record.
constexpr int kHexNoData = 6;

// Checks a whole file before anything is done with it: every line a record of a supported
// type with a correct checksum, and at least one data record before the end record.
// 0 when valid; otherwise HEXFile's Open or NextRecord code of the first fault, or
// kHexNoData. badLine (optional) receives the 1-based line of the fault, 0 when none;
// problem (optional) where and why, for the user, empty when valid.
int ValidateHexFile(const std::string& fileName, int32_t* badLine = nullptr, std::string* problem = nullptr);
