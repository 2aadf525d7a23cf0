#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "splash/SplashExport.h"
#include "splash/SplashItemList.h"
#include "splash/SplashRecords.h"

// The budget B for a module that reports a maximum splash size of maxStxSize: 64 bytes
// less when it is above 64. An image must be smaller than B.
int32_t SplashBudget(int32_t maxStxSize);

// An encoded splash image: the buffer of B + 64 bytes with P bytes placed (header left
// for the caller), Q the bytes the whole list would need.
struct SplashImage {
  std::vector<uint8_t> buffer;
  int32_t placed = 0;  // P
  int32_t needed = 0;  // Q
  // Q < B, and every record can be read back.
  bool fits = false;
  // The items placed: always the first ones of the list.
  int32_t placedItems = 0;
  bool endMarker = false;
  // The first line of "lcd.ini" that holds more bytes than a record may (0: none), and its
  // byte count. Such a line is left out of the image, and the image does not fit.
  int32_t longInitLine = 0;
  int32_t longInitBytes = 0;
};

// An initialisation record and the line of "lcd.ini" it comes from (0: built in).
struct InitRecord {
  SplashRecord record;
  int32_t line = 0;
};

// Turns an item list into a splash image: initialisation records (from "lcd.ini" or the
// built-in pair), the start marker, the items that fit, the end marker. Holds the export
// counters of the C header written alongside.
class SplashEncoder {
 public:
  static constexpr const char* kInitFileName = "lcd.ini";
  static constexpr int32_t kSlack = 64;

  SplashEncoder() = default;
  virtual ~SplashEncoder() = default;

  SplashImage EncodeSplash(const SplashItemList& list, int32_t budget, bool exportFlag);
  // Bytes 0..1: the content length P - 3, little-endian.
  static void WriteHeader(SplashImage& image);

  // The records put in front of every image: the data lines of "lcd.ini", or the built-in
  // pair when it cannot be opened.
  std::vector<InitRecord> InitialisationRecords() const;

  const SplashExport& Export() const { return exportFile; }
  void SetFileNames(std::string initFile, std::string exportFileName);

 private:
  std::string initFileName = kInitFileName;
  std::string exportFileName = SplashExport::kDefaultFileName;
  SplashExport exportFile;
};
