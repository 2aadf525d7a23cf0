#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/SaveFile.h"

// Writes the records of a splash image as the C header "SplashContent.h", for firmware
// that carries a splash built in. Lines end with CR LF; the first line is a placeholder
// until Finish writes the content length over it. The text is built whole before any of it
// is written, so a header sent to a pipe carries its size too. The file appears only when
// Finish has written it whole; until then a file of that name stays as it was.
class SplashExport {
 public:
  static constexpr const char* kDefaultFileName = "SplashContent.h";
  static constexpr int kNameWidth = 12;
  static constexpr int kFirstLineWidth = 84;

  SplashExport() = default;
  virtual ~SplashExport() = default;
  SplashExport(const SplashExport&) = delete;
  SplashExport& operator=(const SplashExport&) = delete;

  // Resets the counters and, when writing is true, creates the file with its placeholder.
  // An export that cannot be created is left out; the encode goes on without it.
  void Start(bool writing, const std::string& fileName = kDefaultFileName);
  // One record of size bytes (length byte first) under its name.
  void WriteExportRecord(const char* name, const uint8_t* record, size_t size);
  // Writes the bytes exported, the content length of the image they form, into line 1 and
  // puts the file in place. False when it could not be written; Problem() says why.
  bool Finish();

  bool Writing() const { return file.IsOpen(); }
  const std::string& Problem() const { return file.Problem(); }
  // Records exported since Start, and their bytes (the 2-byte header not counted).
  int32_t RecordCounter() const { return recordCounter; }
  int32_t ByteTotal() const { return byteTotal; }

 private:
  SaveFile file;
  std::string text;
  int32_t byteTotal = 0;
  int32_t recordCounter = 0;
};
