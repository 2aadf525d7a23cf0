#include "splash/SplashExport.h"

#include <algorithm>
#include <cstdio>

#include "support/Trace.h"

namespace {

constexpr const char* kSizeLine = "rom const unsigned int  SplashSize   =";

template <typename... Values>
void Append(std::string& text, const char* format, Values... values) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, format, values...);
  if (n > 0) text.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

}  // namespace

void SplashExport::Start(bool writing, const std::string& fileName) {
  file.Discard();
  text.clear();
  byteTotal = 0;
  recordCounter = 0;
  if (!writing) return;
  if (!file.Open(fileName)) {
    Trace(kTraceFaults, "Cannot create %s\n", fileName.c_str());
    return;
  }
  Append(text, "%-*s\r\n\r\n", kFirstLineWidth, kSizeLine);
}

void SplashExport::WriteExportRecord(const char* name, const uint8_t* record, size_t size) {
  ++recordCounter;
  if (file.IsOpen() && size > 0) {
    const uint8_t opcode = size > 1 ? record[1] : 0;
    if (opcode == 0x72) text += "\r\n";
    std::string padded = std::string(name).substr(0, kNameWidth);
    padded.resize(kNameWidth, '_');
    Append(text, "//%x (%d)\r\n", byteTotal + 2, byteTotal + 2);
    Append(text, "rom const unsigned char %s_%08d[%02zu] = {", padded.c_str(), recordCounter, size);
    for (size_t i = 0; i < size; ++i)
      Append(text, i + 1 < size ? "0x%02X," : "0x%02X};\r\n", record[i]);
    if (opcode == 0x73) text += "\r\n";
  }
  byteTotal += static_cast<int32_t>(size);
}

// A cut image has no end marker: its content is every byte exported, which is what a
// firmware build takes from this file.
bool SplashExport::Finish() {
  if (!file.IsOpen()) return false;
  // Only the placeholder's own characters: the spaces and the line end after it stay.
  std::string size;
  Append(size, "%s %d;", kSizeLine, byteTotal);
  text.replace(0, size.size(), size);
  file.Write(text.data(), text.size());
  text.clear();
  return file.Commit();
}
