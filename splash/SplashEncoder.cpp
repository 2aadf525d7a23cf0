/*
 * Builds a splash image in a buffer of budget + 64 bytes: the initialisation records, then the
 * start marker, then each item that fits the budget, then the end marker. ImageWriter keeps two
 * counts, both starting at 2 past the header: placed, the bytes written, and needed, the bytes the
 * whole list would take. Each record placed also goes to the export. WriteHeader later writes the
 * header from placed.
 */
#include "splash/SplashEncoder.h"

#include <algorithm>
#include <cstring>

#include "protocol/MemoryLayout.h"
#include "support/HArray.h"
#include "support/TxFile.h"

int32_t SplashBudget(int32_t maxStxSize) { return MemoryLayout::SplashBudget(maxStxSize); }

namespace {

// Places records while they fit the buffer; counts every record in Q whether placed or not.
class ImageWriter {
 public:
  ImageWriter(SplashImage& image, SplashExport& exportFile) : image(image), exportFile(exportFile) {}

  // Records that need not keep to the budget still must fit the buffer: an oversized
  // initialisation never writes past it, the image just does not fit.
  void PlaceUnbudgeted(const SplashRecord& record) {
    const int32_t size = static_cast<int32_t>(record.bytes.size());
    if (image.needed + size <= static_cast<int32_t>(image.buffer.size())) Place(record);
    image.needed += size;
  }

  // A line no decoder can read past is left out: the image would end there.
  void PlaceInit(const InitRecord& init) {
    // This is the record's length without its own length byte, the value a decoder reads from it.
    const size_t length = init.record.bytes.size() - 1;
    if (length <= SplashRecords::kMaxLength) {
      PlaceUnbudgeted(init.record);
      return;
    }
    if (image.longInitLine == 0) {
      image.longInitLine = init.line;
      image.longInitBytes = static_cast<int32_t>(length);
    }
    // Its bytes still count in needed, so the reported size is what the whole file would take.
    image.needed += static_cast<int32_t>(init.record.bytes.size());
  }

  void PlaceItem(const SplashItem& item, int32_t budget) {
    const int32_t size = SplashRecords::EncodedSize(item);
    if (MemoryLayout::SplashFits(image.needed + size, budget)) {
      for (const SplashRecord& record : SplashRecords::Encode(item)) Place(record);
      ++image.placedItems;
    }
    // The size is counted whether the item is placed or not, so each later item is tested against
    // the size of every item before it.
    image.needed += size;
  }

  void PlaceEndMarker(int32_t budget) {
    image.endMarker = MemoryLayout::SplashFits(image.needed + 1, budget);
    if (image.endMarker) image.buffer[static_cast<size_t>(image.placed++)] = 0xFF;
    image.needed += 1;
  }

 private:
  void Place(const SplashRecord& record) {
    std::memcpy(image.buffer.data() + image.placed, record.bytes.data(), record.bytes.size());
    image.placed += static_cast<int32_t>(record.bytes.size());
    exportFile.WriteExportRecord(record.name, record.bytes.data(), record.bytes.size());
  }

  SplashImage& image;
  SplashExport& exportFile;
};

}  // namespace

void SplashEncoder::SetFileNames(std::string initFile, std::string exportFileName) {
  initFileName = std::move(initFile);
  this->exportFileName = std::move(exportFileName);
}

std::vector<InitRecord> SplashEncoder::InitialisationRecords() const {
  TxFile file(initFileName);
  if (file.Open() != 0) {
    return {{{"Init4Code", {0x03, 0x71, 0x00, 0x14}}},
            {{"Init4Code", {0x18, 0x94, 0x00, 0x07, 0x13, 0x88, 0x30, 0x00, 0xC8, 0x30, 0x00, 0x64, 0x30,
                            0x00, 0x64, 0x38, 0x00, 0x64, 0x08, 0x07, 0xD0, 0x01, 0x00, 0x64, 0x06}}}};
  }
  std::vector<InitRecord> records;
  HArray line;
  int32_t number = 0;
  // number counts every line read, data or not, so it is the line's number in the file.
  for (int kind; (kind = file.ReadLine(line)) != TxFile::kEnd;) {
    ++number;
    // Empty data lines and other kinds of line give no record.
    if (kind != TxFile::kData || line.Size() == 0) continue;
    InitRecord init{{"Init4File", {static_cast<uint8_t>(line.Size() & 0xFF)}}, number};
    init.record.bytes.insert(init.record.bytes.end(), line.Data(), line.Data() + line.Size());
    records.push_back(std::move(init));
  }
  return records;
}

SplashImage SplashEncoder::EncodeSplash(const SplashItemList& list, int32_t budget, bool exportFlag) {
  // The export is started before any record is placed, since each Place writes an export record,
  // and it is finished only after the end marker.
  exportFile.Start(exportFlag, exportFileName);
  SplashImage image;
  image.buffer.assign(static_cast<size_t>(std::max<int32_t>(budget, 0) + kSlack), 0);
  // Bytes 0..1 are kept for the header that WriteHeader fills in later.
  image.placed = image.needed = 2;
  ImageWriter writer(image, exportFile);
  for (const InitRecord& init : InitialisationRecords()) writer.PlaceInit(init);
  writer.PlaceUnbudgeted({"SplashStart", {0x03, SplashRecords::kOpCycleStart, 0x00, 0x00}});
  for (int i = 0; i < list.Count(); ++i) writer.PlaceItem(list.ItemAt(i), budget);
  writer.PlaceEndMarker(budget);
  exportFile.Finish();
  // An image with a long initialisation line never fits, even when its size would.
  image.fits = MemoryLayout::SplashFits(image.needed, budget) && image.longInitLine == 0;
  return image;
}

void SplashEncoder::WriteHeader(SplashImage& image) {
  // The content length leaves out the two header bytes and the end marker: 247 bytes placed give
  // 244, written as 0xF4 then 0x00.
  const int32_t length = image.placed - 3;
  image.buffer[0] = static_cast<uint8_t>(length & 0xFF);
  image.buffer[1] = static_cast<uint8_t>((length >> 8) & 0xFF);
}
