#include "splash/SplashExport.h"

#include "support/Trace.h"

namespace {

constexpr const char* kSizeLine = "rom const unsigned int  SplashSize   =";

}  // namespace

SplashExport::~SplashExport() { Close(); }

void SplashExport::Close() {
  if (file) std::fclose(file);
  file = nullptr;
}

void SplashExport::Start(bool writing, const std::string& fileName) {
  Close();
  byteTotal = 0;
  recordCounter = 0;
  if (!writing) return;
  // Binary, so that the line ends are CR LF on every platform and nothing else.
  file = std::fopen(fileName.c_str(), "wb");
  if (!file) {
    Trace(kTraceFaults, "Cannot create %s\n", fileName.c_str());
    return;
  }
  std::fprintf(file, "%-*s\r\n\r\n", kFirstLineWidth, kSizeLine);
}

void SplashExport::WriteExportRecord(const char* name, const uint8_t* record, size_t size) {
  ++recordCounter;
  if (file && size > 0) {
    const uint8_t opcode = size > 1 ? record[1] : 0;
    if (opcode == 0x72) std::fputs("\r\n", file);
    std::string padded = std::string(name).substr(0, kNameWidth);
    padded.resize(kNameWidth, '_');
    std::fprintf(file, "//%x (%d)\r\n", byteTotal + 2, byteTotal + 2);
    std::fprintf(file, "rom const unsigned char %s_%08d[%02zu] = {", padded.c_str(), recordCounter, size);
    for (size_t i = 0; i < size; ++i) std::fprintf(file, i + 1 < size ? "0x%02X," : "0x%02X};\r\n", record[i]);
    if (opcode == 0x73) std::fputs("\r\n", file);
  }
  byteTotal += static_cast<int32_t>(size);
}

// A cut image has no end marker: its content is every byte exported, which is what a
// firmware build takes from this file.
void SplashExport::Finish() {
  if (!file) return;
  std::rewind(file);
  std::fprintf(file, "%s %d;", kSizeLine, byteTotal);
  Close();
}
