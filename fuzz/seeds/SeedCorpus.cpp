// Writes the seed corpora of the fuzz targets into <folder>/<target>/, from the tool's own
// writers and encoders where a target reads what the tool writes.
//   fuzz_seed_corpus <folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/HexImage.h"
#include "protocol/HexRecordWriter.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The corpus folder, set from argv[1] in main before any seed is written; every path that Put
// writes starts here.
fs::path root;

// Writes the bytes to <root>/<target>/<name> and creates the folders first. A file that cannot be
// opened ends the program with status 1, and empty bytes leave an empty file.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(root / target);
  FILE* file = std::fopen((root / target / name).string().c_str(), "wb");
  if (!file) {
    std::perror(name.c_str());
    std::exit(1);
  }
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The prefix is taken by copy, so the text is appended after the caller's leading bytes, for
// example {6} followed by the ini text.
void PutText(const std::string& target, const std::string& name, const std::string& text, Bytes prefix = {}) {
  prefix.insert(prefix.end(), text.begin(), text.end());
  Put(target, name, prefix);
}

// Reads the whole file and then deletes it, so the scratch name seed.tmp is free for the next
// seed. A file that cannot be opened gives empty bytes.
Bytes ReadFile(const std::string& name) {
  Bytes bytes;
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  std::remove(name.c_str());
  return bytes;
}

Bytes Pattern(size_t n) {
  Bytes bytes(n);
  // Each byte is the low 8 bits of i * 29 + 3: i = 0 gives 3, i = 1 gives 32, and i = 9 gives 264,
  // which is kept as 8.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 29 + 3);
  return bytes;
}

// One item of every kind, a repeat block around two of them.
SplashItemVector AllKinds() {
  SplashItemVector list;
  auto add = [&list](SplashItem item) { list.Append(item); };
  SplashItem item;
  item.kind = Brightness, item.level = 12, add(item);
  // Before each later kind, item is reset to {} so that no field of the previous kind carries over
  // into it.
  item = {}, item.kind = Contrast, item.level = 200, add(item);
  // This CycleStart, with repeat count 3, and the CycleStop below enclose the Text and Timer
  // items.
  item = {}, item.kind = CycleStart, item.repeatCount = 3, add(item);
  item = {}, item.kind = Text, item.row = 2, item.column = 5, item.length = 5;
  // The five characters of "Hello" are copied without a terminating zero; length 5 gives the
  // count.
  for (int i = 0; i < 5; ++i) item.text[i] = static_cast<uint8_t>("Hello"[i]);
  add(item);
  item = {}, item.kind = Timer, item.delay = 15, add(item);
  item = {}, item.kind = CycleStop, add(item);
  item = {}, item.kind = Command, item.flags = 1, item.count = 2;
  item.waits[0] = 100, item.instructions[0] = 0x01, item.waits[1] = 2000, item.instructions[1] = 0x0C;
  add(item);
  item = {}, item.kind = Led, item.mask = 0xA5, add(item);
  item = {}, item.kind = Font, item.character = 3;
  // The glyph rows alternate between 0x11 and 0x22.
  for (int i = 0; i < 8; ++i) item.glyph[i] = static_cast<uint8_t>(0x11 << (i % 2));
  add(item);
  return list;
}

// An encoded image with its header, as the module stores it.
Bytes Image(const SplashItemList& list) {
  SplashEncoder encoder;
  // The lcd file name points at no file, so the encoder uses its built-in initialisation, as the
  // splash fuzz targets do.
  encoder.SetFileNames("no-such-lcd.ini", "SplashContent.h");
  SplashImage image = encoder.EncodeSplash(list, 960, false);
  SplashEncoder::WriteHeader(image);
  // Only the first placed bytes of the buffer belong to the image.
  return Bytes(image.buffer.begin(), image.buffer.begin() + image.placed);
}

Bytes HexOf(const Bytes& image, uint32_t recordLength) {
  // The HEX text passes through the scratch file seed.tmp, which ReadFile removes again.
  WriteHexImage(recordLength, "seed.tmp", image.data(), static_cast<uint32_t>(image.size()));
  return ReadFile("seed.tmp");
}

void HexReaderSeeds(const Bytes& image) {
  Put("hex_reader", "image-32", HexOf(image, 32));
  // 70 bytes in records of 16 give four full records and a short one of 6.
  Put("hex_reader", "image-16", HexOf(Pattern(70), 16));
  HexRecordWriter writer;
  writer.Create("seed.tmp");
  // 0xFFF0 plus 32 ends at 0x10010, so 16 bytes lie below 0x10000 and 16 above it.
  writer.WriteData(0xFFF0, Pattern(32).data(), 32);  // crosses into the next 64 KiB
  writer.WriteData(0x2000, nullptr, 0);
  writer.Finish();
  // seed.tmp is read back only after Finish.
  Put("hex_reader", "linear-base", ReadFile("seed.tmp"));
  PutText("hex_reader", "segment-base", ":020000021000EC\n:0400000001020304F2\n:00000001FF\n");
  PutText("hex_reader", "lower-case", ":10200000000102030405060708090a0b0c0d0e0f58\r\n:00000001ff\r\n");
  PutText("hex_reader", "type-03", ":0400000300002000D9\n");
}

void LcdIniSeeds() {
  const std::string ini =
      "# display start-up\n$W100\n94 00 01 00 64 0C\n95 01 00 32 02 41 42\n91,14\n\n71 00 05\n";
  PutText("lcd_ini", "records", ini, {6});
  PutText("lcd_ini", "comments-only", "# nothing\n#\n", {3});
  PutText("lcd_ini", "start-marker-line", "72 00 00\r\n94 00 01 00 64 01\r\n", {0x86});
}

void SplashSeeds(const Bytes& allKinds, const Bytes& empty) {
  // Read as little-endian, 0xC0 + 0x03 * 256 = 960; these are the two budget bytes that
  // splash_decode reads first.
  const Bytes budget = {0xC0, 0x03};  // 960
  auto withBudget = [&budget](const Bytes& image) {
    Bytes seed = budget;
    seed.insert(seed.end(), image.begin(), image.end());
    return seed;
  };
  Put("splash_decode", "all-kinds", withBudget(allKinds));
  Put("splash_decode", "empty", withBudget(empty));
  // The leading 3 picks maxSizes[3 % 6], which is 1024, in splash_import; the HEX text of the
  // all-kinds image follows it.
  Put("splash_import", "all-kinds", [&] {
    Bytes seed = {3};
    Bytes hex = HexOf(allKinds, 32);
    seed.insert(seed.end(), hex.begin(), hex.end());
    return seed;
  }());
}

// In "replies" byte 0 is 1, so tracing is on. The 0xFF after the two-byte report is a device loss,
// and a one-byte report follows it.
void DispatchSeeds() {
  // Flags, then reports as length and bytes.
  Put("report_dispatch", "replies",
      {1, 3, 0xF1, 0x03, 0x01, 3, 0x11, 0x03, 0x00, 5, 0x21, 0x03, 0xAA, 0xBB, 0xCC, 5, 0xF6, 0x00, 0x04, 0x20,
       0x01, 3, 0x10, 0x00, 0x05, 1, 0x04, 2, 0xEF, 0x00, 0xFF, 1, 0xB4});
  // Byte 0 is 0, so tracing stays off. Here 0xFF follows a length of 1 and is therefore report
  // content, and the final 0 is an empty report.
  Put("report_dispatch", "short", {0, 1, 0x10, 1, 0xEF, 1, 0xFF, 1, 0x21, 1, 0x11, 0});
}

void MemorySeeds() {
  // Header: mode and operation, type and file, start (2), span / 4, limit / 64. Then the
  // answers: 0xFD for a sound one.
  auto seed = [](const std::string& name, Bytes header, size_t sound, Bytes tail = {}) {
    // The header gets sound copies of 0xFD and then the tail; erase-flash is thus 6 header bytes
    // and 16 answers, 22 bytes in all.
    header.insert(header.end(), sound, 0xFD);
    header.insert(header.end(), tail.begin(), tail.end());
    Put("memory_operations", name, header);
  };
  seed("erase-flash", {0x80, 0, 0x00, 0x20, 4, 0}, 16);
  seed("write-flash", {0x81, 0x00, 0, 0, 0, 0}, 16);
  seed("write-splash-packs", {0x01, 0x43, 0, 0, 0, 0}, 16);
  // Limit byte 4 means a limit of 256 under the / 64 scaling described above.
  seed("write-eeprom-limit", {0x01, 0x42, 0, 0, 0, 4}, 8);
  // Span byte 64 means a span of 256 under the / 4 scaling.
  seed("read-eeprom", {0x02, 0x02, 0, 0, 64, 0}, 8);
  seed("read-flash", {0x82, 0x00, 0x00, 0x20, 32, 0}, 8);
  seed("write-flash-echo-wrong", {0x81, 0x00, 0, 0, 0, 0}, 5, {37, 0xF4, 0x00, 0x21});
  seed("sizes", {0x03, 0, 0, 0, 0, 0}, 0, {5, 0xF6, 0x00, 0x04, 0x20, 0x01});
  seed("switch", {0x04, 0, 0, 0, 0, 0}, 0, {2, 0xEF, 0x00});
  seed("unplug", {0x02, 0x03, 0, 0, 32, 0}, 1, {0xFF});
}

}  // namespace

int main(int argc, char** argv) {
  // The program needs exactly one argument, the corpus folder; anything else prints the usage and
  // returns 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  root = argv[1];
  // Both images are built once, and allKinds feeds the hex_reader seeds and the splash seeds
  // alike.
  const Bytes allKinds = Image(AllKinds());
  const Bytes empty = Image(SplashItemVector());
  HexReaderSeeds(allKinds);
  LcdIniSeeds();
  SplashSeeds(allKinds, empty);
  DispatchSeeds();
  MemorySeeds();
  return 0;
}
