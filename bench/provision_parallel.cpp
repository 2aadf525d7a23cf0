// Provisioning side by side: one virtual module alone, then eight at once, each with
// 1 ms latency each way (one USB frame), a full 16 KiB firmware, the whole EEPROM and a
// splash image, every write verified. Eight should take little longer than one: each
// module has its own worker, connection and reader, and they wait on the wire, not on
// each other.
//
// The modules and the tool share a clock that runs 100 times fast, so the mode switch's
// 6 s and 2 s sleeps and the modules' restart take milliseconds; the latency is set to
// 100 ms on that clock, which is 1 ms of real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "protocol/HexImage.h"
#include "protocol/HexRecordWriter.h"
#include "provision/ProvisionPlan.h"
#include "provision/Provisioner.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "support/ScaledClock.h"
#include "support/Trace.h"

namespace {

constexpr double kClockFactor = 0.01;
constexpr auto kLatency = std::chrono::milliseconds(100);  // 1 ms real

std::filesystem::path Folder() { return std::filesystem::temp_directory_path() / "vorlix_bench_provision"; }

void WriteHex(const std::string& name, uint32_t start, uint32_t end, uint32_t recordLength, uint32_t seed) {
  HexRecordWriter writer;
  writer.Create(name);
  std::vector<uint8_t> record(recordLength);
  for (uint32_t a = start; a < end; a += recordLength) {
    for (auto& b : record) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    writer.WriteData(a, record.data(), recordLength);
  }
  writer.Finish();
}

std::string WritePlan() {
  std::filesystem::create_directories(Folder());
  const std::string folder = Folder().string() + "/";
  WriteHex(folder + "firmware.hex", 0x2000, 0x6000, 32, 1);
  WriteHex(folder + "eeprom.hex", 0x0000, 0x0100, 16, 2);
  SplashEncoder encoder;
  encoder.SetFileNames(folder + "no-lcd.ini", folder + "SplashContent.h");
  SplashImage image = encoder.EncodeSplash(SplashItemVector(), 960, false);
  SplashEncoder::WriteHeader(image);
  WriteHexImage(32, folder + "splash.hex", image.buffer.data(), static_cast<uint32_t>(image.placed));
  const std::string plan = folder + "plan.ini";
  FILE* file = std::fopen(plan.c_str(), "w");
  std::fputs("[provision]\nfirmware = firmware.hex\neeprom = eeprom.hex\nsplash = splash.hex\n", file);
  std::fclose(file);
  return plan;
}

// Seconds to provision `count` fresh modules at once; negative when any failed.
double ProvisionModules(int count, const ProvisionPlan& plan) {
  ScaledClock clock(kClockFactor);
  std::vector<std::unique_ptr<ModuleEmulator>> modules;
  EmulatorBackend backend;
  for (int i = 0; i < count; ++i) {
    modules.push_back(std::make_unique<ModuleEmulator>(clock));
    modules.back()->SetLatency(kLatency);
    backend.Attach(*modules.back());
  }
  Provisioner provisioner(backend, clock, plan, {});
  const auto start = std::chrono::steady_clock::now();
  const bool done = provisioner.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return done && provisioner.Records().size() == static_cast<size_t>(count) ? seconds : -1;
}

void BM_ProvisionOneThenEight(benchmark::State& state) {
  SetTraceLevel(-1);
  ProvisionPlan plan;
  std::string error;
  if (!plan.Load(WritePlan(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double one = 0;
  double eight = 0;
  for (auto _ : state) {
    one = ProvisionModules(1, plan);
    eight = ProvisionModules(8, plan);
    if (one < 0 || eight < 0) {
      state.SkipWithError("provisioning failed");
      break;
    }
  }
  state.counters["one_module_s"] = one;
  state.counters["eight_modules_s"] = eight;
  state.counters["eight_vs_one"] = eight / one;
  std::filesystem::remove_all(Folder());
}

}  // namespace

BENCHMARK(BM_ProvisionOneThenEight)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
