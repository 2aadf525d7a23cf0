// The window's firmware write with read-back on the virtual module at 1 ms
// latency each way (offscreen): the operation run whole on one worker thread,
// as the Flash page runs it, beside the same write run on the window's thread
// where every reply wait starts a helper thread of its own, and beside the
// round trips' latency floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CVorlix4x20Dlg.h"
#include "bench/FirmwareFile.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "protocol/HIDVorlix4x20.h"
#include "support/Prompter.h"
#include "support/Trace.h"
#include "widgets/DialogRunner.h"

namespace {

constexpr uint32_t kStart = 0x2000;
constexpr uint32_t kEnd = 0x6000;
constexpr auto kLatency = std::chrono::milliseconds(1);
using Seconds = std::chrono::duration<double>;

std::string FirmwareFile() { return BenchFirmwareFile("vorlix_bench_window.hex", 3); }

// Says nothing and answers yes: the outcome is read from the module.
class QuietPrompter : public Prompter {
 public:
  void Message(const std::string &) override {}
  bool AskOkCancel(const std::string &) override { return true; }
  bool AskYesNo(const std::string &) override { return true; }
  Answer AskYesNoCancel(const std::string &) override { return Answer::Yes; }
  std::optional<std::string> OpenFile(const std::string &, const std::string &) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const std::string &, const std::string &) override { return std::nullopt; }
  void SetWaitCursor(bool) override {}
};

class NoDialogs : public DialogRunner {
 public:
  int Run(QDialog &) override { return 0; }
};

void WindowWrite(benchmark::State &state, bool onWorker) {
  SetTraceLevel(-1);
  const std::string file = FirmwareFile();
  ModuleEmulator module(Clock::Real(), ModuleEmulator::Mode::Flasher);
  module.SetLatency(kLatency);
  EmulatorBackend backend(module);
  QuietPrompter prompter;
  NoDialogs dialogs;
  CVorlix4x20Dlg window(backend, Clock::Real(), prompter, dialogs);
  window.InitialiseDialog();
  window.show();
  if (!window.CommandProtocol()) {
    state.SkipWithError("no virtual module");
    return;
  }
  int roundTrips = 0;
  Seconds total{0};
  bool ok = true;
  for (auto _ : state) {
    const int before = module.ReportsReceived();
    const auto start = std::chrono::steady_clock::now();
    auto write = [&] {
      ok = window.CommandProtocol()->WriteHexFile(false, MEMORY_FLASH, file, HIDVorlix4x20::kNoLimit);
    };
    if (onWorker) {
      window.RunOperation(write);
    } else {
      write();
    }
    total += std::chrono::steady_clock::now() - start;
    roundTrips = module.ReportsReceived() - before;
    if (!ok) {
      state.SkipWithError("the write failed");
      break;
    }
  }
  const double perWrite = total.count() / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const double floor = roundTrips * 2 * Seconds(kLatency).count();
  state.counters["round_trips"] = roundTrips;
  state.counters["latency_floor_s"] = floor;
  state.counters["write_s"] = perWrite;
  state.counters["vs_floor"] = perWrite / floor;
  state.counters["added_per_round_trip_ms"] = (perWrite - floor) / roundTrips * 1000;
  std::filesystem::remove(file);
}

void BM_WindowWriteOnOneWorker(benchmark::State &state) { WindowWrite(state, true); }
BENCHMARK(BM_WindowWriteOnOneWorker)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WindowWriteThreadPerWait(benchmark::State &state) { WindowWrite(state, false); }
BENCHMARK(BM_WindowWriteThreadPerWait)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
