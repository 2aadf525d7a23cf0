/*
 * Reads a text file with fgets, one line per call, and sorts each line into data, empty, comment
 * or directive. Data lines become bytes in the caller's HArray. ReadLine returns kEnd until Open
 * has succeeded.
 */
#include "support/TxFile.h"

#include <cstdlib>
#include <cstring>

#include "support/FileAccess.h"
#include "support/Trace.h"

TxFile::TxFile(std::string name) : name(std::move(name)) {}

TxFile::~TxFile() { Close(); }

void TxFile::Close() {
  if (file) std::fclose(file);
  file = nullptr;
}

int TxFile::Open() {
  Close();
  file = FileAccess::Open(name, "r");
  // Diagnostics only: a missing "lcd.ini" is the normal case, not worth a word to the user.
  if (file) {
    Trace(0, "File %s opened\n", name.c_str());
    return 0;
  }
  Trace(0, "File %s could not be opened\n", name.c_str());
  return 1;
}

int TxFile::ReadLine(HArray& array) {
  // Cleared on every call, so a line that is not a directive leaves no old letter or value behind.
  directiveLetter = 0;
  directiveValue = 0;
  if (!file) return kEnd;
  char line[kMaxLine + 1];
  if (!std::fgets(line, sizeof line, file)) return kEnd;
  size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') {
    line[--length] = '\0';
    // Both LF and CR LF line ends are removed.
    if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
  }
  if (length == 0) return kEmpty;
  if (line[0] == '#') return kComment;
  if (line[0] == '$') {
    if (length > 1) directiveLetter = line[1];
    // The value is decimal after the letter; without digits it is 0.
    if (length > 2) directiveValue = static_cast<int32_t>(std::strtol(line + 2, nullptr, 10));
    return kDirective;
  }
  // With kMaxLine at 766 characters there are at most (766 + 2) / 3 = 256 groups.
  uint8_t bytes[(kMaxLine + 2) / 3];
  size_t count = 0;
  // Each byte takes three characters, two hex digits and one skipped separator: "0A 1F 7" gives
  // 0x0A, 0x1F and, from the single final digit, 0x07.
  for (size_t pos = 0; pos < length; pos += 3) {
    char group[3] = {line[pos], pos + 1 < length ? line[pos + 1] : '\0', '\0'};
    bytes[count++] = static_cast<uint8_t>(std::strtoul(group, nullptr, 16));
  }
  array.Assign(bytes, static_cast<int64_t>(count));
  return kData;
}
