#include "splash/SplashExport.h"

#include "support/Trace.h"

namespace {

constexpr const char* kSizeLine = "rom const unsigned int  SplashSize   =";

}  // namespace

void SplashExport::Start(bool writing, const std::string& fileName) {
  file.Discard();
  byteTotal = 0;
  recordCounter = 0;
  if (!writing) return;
  if (!file.Open(fileName)) {
    Trace(kTraceFaults, "Cannot create %s\n", fileName.c_str());
    return;
  }
  std::fprintf(file.Stream(), "%-*s\r\n\r\n", kFirstLineWidth, kSizeLine);
}

void SplashExport::WriteExportRecord(const char* name, const uint8_t* record, size_t size) {
  ++recordCounter;
  if (FILE* out = file.Stream(); out && size > 0) {
    const uint8_t opcode = size > 1 ? record[1] : 0;
    if (opcode == 0x72) std::fputs("\r\n", out);
    std::string padded = std::string(name).substr(0, kNameWidth);
    padded.resize(kNameWidth, '_');
    std::fprintf(out, "//%x (%d)\r\n", byteTotal + 2, byteTotal + 2);
    std::fprintf(out, "rom const unsigned char %s_%08d[%02zu] = {", padded.c_str(), recordCounter, size);
    for (size_t i = 0; i < size; ++i) std::fprintf(out, i + 1 < size ? "0x%02X," : "0x%02X};\r\n", record[i]);
    if (opcode == 0x73) std::fputs("\r\n", out);
  }
  byteTotal += static_cast<int32_t>(size);
}

// A cut image has no end marker: its content is every byte exported, which is what a
// firmware build takes from this file.
bool SplashExport::Finish() {
  FILE* out = file.Stream();
  if (!out) return false;
  // Only the placeholder's own characters: the line end after it stays.
  std::rewind(out);
  std::fprintf(out, "%s %d;", kSizeLine, byteTotal);
  std::fseek(out, 0, SEEK_END);
  return file.Commit();
}
