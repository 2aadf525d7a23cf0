// Compare of two 16 KiB firmware files over the whole 32-bit address space (the command
// line's "compare a.hex b.hex --to xFFFFFFFF"), with and without a difference. The peak
// resident memory of the process is reported with each run (counter peak_rss_MiB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "protocol/HexCompare.h"
#include "protocol/HexRecordWriter.h"
#include "support/Trace.h"

namespace {

constexpr uint32_t kFirmwareStart = 0x2000;
constexpr uint32_t kFirmwareSize = 0x4000;

std::string WriteFirmware(const char* name, uint8_t changedByte) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::vector<uint8_t> bytes(kFirmwareSize);
  uint32_t seed = 11;
  for (auto& b : bytes) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  bytes[0x1234] ^= changedByte;
  HexRecordWriter writer;
  writer.Create(path);
  for (uint32_t offset = 0; offset < kFirmwareSize; offset += 16) writer.WriteData(kFirmwareStart + offset, &bytes[offset], 16);
  writer.Finish();
  return path;
}

double PeakRssMiB() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

void CompareWholeAddressSpace(benchmark::State& state) {
  SetTraceLevel(kTraceNothing);
  const std::string a = WriteFirmware("bench_compare_a.hex", 0);
  const std::string b = WriteFirmware("bench_compare_b.hex", static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) {
    HexCompareResult result = CompareHexFiles(a, b, CompareRange::Of(0, 0xFFFFFFFFu), false);
    benchmark::DoNotOptimize(result.text);
  }
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}
BENCHMARK(CompareWholeAddressSpace)->Arg(0)->Arg(0xFF)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
