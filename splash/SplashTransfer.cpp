#include "splash/SplashTransfer.h"

#include <cstdio>
#include <vector>

#include "protocol/HEXFile.h"
#include "protocol/HexImage.h"
#include "protocol/MemoryLayout.h"
#include "protocol/Reports.h"
#include "splash/SplashCompiler.h"
#include "splash/SplashDecoder.h"
#include "splash/SplashFigures.h"
#include "splash/SplashSourceReader.h"
#include "splash/SplashVisibility.h"
#include "support/Trace.h"
#include "support/WaitCursor.h"

namespace {

constexpr uint32_t kNoLimit = 0xFFFFFFFF;
constexpr uint32_t kHexRecordLength = 32;
constexpr const char* kInvalidImport = "Hex file seems to be invalid!";
constexpr const char* kInvalidScript = "The splash script cannot be imported:";

// An image larger than the module's budget is decoded up to the budget only; the user must
// know that the list is not all the image holds.
std::string CutText(const SplashDecoder::Result& decoded, int32_t budget) {
  if (decoded.itemsCut == 0) return {};
  char text[128];
  std::snprintf(text, sizeof text, "The splash is cut at the module's budget of %d bytes: %d %s left out!", budget,
                decoded.itemsCut, decoded.itemsCut == 1 ? "item is" : "items are");
  return text;
}

void ReportCut(Prompter& prompter, const SplashDecoder::Result& decoded, int32_t budget) {
  if (const std::string text = CutText(decoded, budget); !text.empty()) prompter.Message(text);
}

}  // namespace

SplashTransfer::SplashTransfer(SplashItemList& list, SplashStatusLine& status, Prompter& prompter,
                               SplashMemory& memory, SplashEncoder& encoder)
    : list(list), status(status), prompter(prompter), memory(memory), encoder(encoder) {}

void SplashTransfer::SetWorkFolder(const std::string& folder) {
  writeFile = folder.empty() ? kWriteFile : folder + "/" + kWriteFile;
  readFile = folder.empty() ? kReadFile : folder + "/" + kReadFile;
}

int32_t SplashTransfer::Budget() const { return SplashBudget(memory.MaxStxSize()); }

bool SplashTransfer::ConfirmOverwrite() {
  return list.Empty() || prompter.AskOkCancel("Are you sure you want to overwrite the edited content?");
}

void SplashTransfer::UploadSplash() {
  if (list.Empty() && !prompter.AskOkCancel("Are you sure you want to upload empty content?")) return;
  if (SplashVisibility::NeverSwitchedOn(encoder.InitialisationRecords(), list)) {
    switch (prompter.AskYesNoCancel(SplashVisibility::kHint)) {
      case Prompter::Answer::Cancel:
        return;
      case Prompter::Answer::Yes:
        list.InsertAt(0, SplashVisibility::DisplayOnItem());
        break;
      case Prompter::Answer::No:
        break;
    }
  }
  const int32_t budget = Budget();
  SplashImage image = encoder.EncodeSplash(list, budget, true);
  std::string text = SplashFigures::Usage(image.placed, budget);
  SplashEncoder::WriteHeader(image);
  if (image.longInitLine > 0) {
    char line[128];
    std::snprintf(line, sizeof line, "ERROR: Line %d of lcd.ini is too long: %d bytes, a splash record holds %zu!",
                  image.longInitLine, image.longInitBytes, SplashRecords::kMaxLength);
    text = line;
    prompter.Message(text);
  } else if (image.fits) {
    if (!WriteHexImage(kHexRecordLength, writeFile, image.buffer.data(), static_cast<uint32_t>(image.placed))) {
      text = "ERROR: Could not write temporary splash file!";
      prompter.Message(text);
    } else {
      const bool written = memory.WriteHexFile(false, MEMORY_SPLASH, writeFile, kNoLimit);
      text = written ? "Splash uploaded successfully!" : "ERROR: Could not upload splash to LCD!";
      prompter.Message(text);
      memory.RequestMaxStxSize();
    }
  } else {
    prompter.Message("Splash data too long!");
    // The usage alone reads like room to spare: the second line says why nothing was sent.
    char why[96];
    if (image.placedItems + 1 == list.Count()) {
      std::snprintf(why, sizeof why, "Item %d does not fit: nothing was uploaded.", list.Count());
    } else if (image.placedItems < list.Count()) {
      std::snprintf(why, sizeof why, "Items %d to %d do not fit: nothing was uploaded.", image.placedItems + 1,
                    list.Count());
    } else {
      std::snprintf(why, sizeof why, "The end marker does not fit: nothing was uploaded.");
    }
    text = "ERROR: " + text + "\n" + why;
  }
  status.SetStatusText(text);
}

void SplashTransfer::DownloadSplash() {
  if (!ConfirmOverwrite()) return;
  WaitCursor wait(prompter);
  const uint32_t size = MemoryLayout::SplashImageBytes(memory.StxSize());
  if (!memory.ReadToHexFile(false, MEMORY_SPLASH, readFile, 0, size)) {
    status.SetStatusText("Download failed");
    return;
  }
  std::vector<uint8_t> image(size);
  if (!LoadHexImage(image.data(), size, readFile)) {
    status.SetStatusText("Parsing not succesfull! (1)");
    return;
  }
  const SplashDecoder::Result decoded = SplashDecoder::Decode(image.data(), image.size(), Budget(), list);
  if (decoded.ok) {
    status.SetStatusText("Splash downloaded!");
  } else if (decoded.noSplash) {
    // An erased module is no damaged download: the second line says which it is.
    status.SetStatusText("Splash downloaded with errors!!!\nThe module holds no splash.");
  } else {
    status.SetStatusText("Splash downloaded with errors!!!");
  }
  ReportCut(prompter, decoded, Budget());
}

void SplashTransfer::ImportSplashHex() {
  if (!ConfirmOverwrite()) return;
  const std::optional<std::string> fileName = prompter.OpenFile(kImportFilter, "*.hex");
  if (!fileName) return;
  if (SplashCompiler::IsSource(*fileName)) {
    ImportScript(*fileName);
    return;
  }
  HEXFile file(*fileName);
  // A file that cannot be read says so, with where and why: silence would leave the user
  // guessing whether anything happened.
  if (file.Open() != HEXFile::kOpenOk) {
    prompter.Message(std::string(kInvalidImport) + "\n" + file.ProblemText());
    return;
  }
  uint64_t imageSize = 0;
  int result;
  while ((result = file.NextRecord()) == HEXFile::kData) imageSize = file.FullAddress() + file.Length();
  if (result != HEXFile::kEnd) {
    Trace(1, "Import: %s is not a valid HEX file (%d)\n", fileName->c_str(), result);
    prompter.Message(std::string(kInvalidImport) + "\n" + file.ProblemText());
    return;
  }
  if (imageSize == 0 || imageSize >= kMaxImportSize) {
    prompter.Message(std::string(kInvalidImport) + "\n" +
                     (imageSize == 0 ? "the file holds no data" : "the image is larger than a splash image can be"));
    return;
  }

  // The records are laid one after another whatever their addresses say; records out of
  // order or overlapping could hold more than the image size, which is all there is room for.
  std::vector<uint8_t> image(imageSize + 1);
  size_t copied = 0;
  file.Rewind();
  while (copied < imageSize && file.NextRecord() == HEXFile::kData) {
    const size_t take = std::min<size_t>(file.Length(), imageSize - copied);
    std::copy(file.Data(), file.Data() + take, image.begin() + static_cast<std::ptrdiff_t>(copied));
    copied += take;
  }
  image[copied] = 0xFF;
  SplashDecoder::Result decoded;
  {
    WaitCursor wait(prompter);
    decoded = SplashDecoder::Decode(image.data(), copied + 1, Budget(), list);
  }
  // One message: a file cut at the budget is not an invalid file, and a file that is
  // invalid and cut says both at once.
  std::string text = CutText(decoded, Budget());
  const bool invalid = (!decoded.ok && !decoded.startCut) || (list.Empty() && decoded.itemsCut == 0);
  if (invalid) text = text.empty() ? std::string(kInvalidImport) : std::string(kInvalidImport) + "\n" + text;
  if (!text.empty()) prompter.Message(text);
}

void SplashTransfer::ImportScript(const std::string& fileName) {
  std::string text, problem;
  if (!SplashCompiler::ReadSource(fileName, text, problem)) {
    prompter.Message(std::string(kInvalidScript) + "\n" + problem);
    return;
  }
  const SplashSourceReader::Result read = SplashSourceReader::Read(text);
  if (!read.ok) {
    // Where the mistake is, so that it can be mended in the file; the list stays as it was.
    prompter.Message(std::string(kInvalidScript) + "\n" + read.Message(fileName));
    return;
  }
  list.DeleteAll();
  for (const SplashItem& item : read.items) list.Append(item);
}
