// Reading a HEX file of a 4 MiB image (about 11 MB of text) with HEXFile and LoadHexImage.
//
//   bench_hex_load                         Google Benchmark runs on a generated file
//   bench_hex_load --generate FILE         writes the 4 MiB image's HEX file
//   bench_hex_load --convert IN OUT        loads IN as a 4 MiB image and writes it as binary
//                                          (what hex_vs_srec_cat.sh times against srec_cat)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/HEXFile.h"
#include "protocol/HexImage.h"
#include "support/Trace.h"

namespace {

// 4 << 20 is 4,194,304 bytes; in 16-byte records that is 262,144 data records.
constexpr uint32_t kImageSize = 4u << 20;
constexpr uint32_t kRecordLength = 16;

// The fixed seed makes every generated file the same, run after run.
bool Generate(const std::string& file) {
  std::vector<uint8_t> image(kImageSize);
  uint32_t seed = 7;
  // Each step advances the 32-bit state and keeps bits 16 to 23 as the byte.
  for (auto& b : image) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return WriteHexImage(kRecordLength, file, image.data(), kImageSize);
}

bool Convert(const std::string& in, const std::string& out) {
  std::vector<uint8_t> image(kImageSize);
  if (!LoadHexImage(image.data(), kImageSize, in)) return false;
  FILE* file = std::fopen(out.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(image.data(), 1, image.size(), file) == image.size();
  // fclose runs even after a short write, and the result is true only when the whole image was
  // written and the close succeeded.
  return std::fclose(file) == 0 && ok;
}

std::string BenchFile() {
  // The file is generated once, on the first call, and reused by every benchmark; the result of
  // Generate is not checked here.
  static const std::string file = [] {
    std::string name = (std::filesystem::temp_directory_path() / "vorlix_bench_4mib.hex").string();
    Generate(name);
    return name;
  }();
  return file;
}

void BM_LoadHexImage(benchmark::State& state) {
  const std::string file = BenchFile();
  std::vector<uint8_t> image(kImageSize);
  for (auto _ : state) {
    if (!LoadHexImage(image.data(), kImageSize, file)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.data());
  }
  // The bytes counted per iteration are the file's size on disk, so the reported rate is in HEX
  // text read, not in image bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_LoadHexImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HEXFileRecords(benchmark::State& state) {
  const std::string file = BenchFile();
  for (auto _ : state) {
    HEXFile hex(file);
    if (hex.Open() != HEXFile::kOpenOk) state.SkipWithError("open failed");
    uint64_t bytes = 0;
    while (hex.NextRecord() == HEXFile::kData) bytes += hex.Length();
    if (bytes != kImageSize) state.SkipWithError("wrong byte count");
  }
}
BENCHMARK(BM_HEXFileRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValidateHexFile(benchmark::State& state) {
  const std::string file = BenchFile();
  for (auto _ : state) {
    // Any result from ValidateHexFile other than 0 is taken as a failed validation.
    if (ValidateHexFile(file) != 0) state.SkipWithError("validation failed");
  }
}
BENCHMARK(BM_ValidateHexFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  SetTraceLevel(-1);
  // Each mode needs exactly its own argument count; anything else, flags included, goes to Google
  // Benchmark.
  if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) return Generate(argv[2]) ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "--convert") == 0) return Convert(argv[2], argv[3]) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Calling BenchFile here generates the file if no benchmark did, then removes it either way.
  std::filesystem::remove(BenchFile());
  return 0;
}
