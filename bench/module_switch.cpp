// The mode switch and the whole firmware update against the strict virtual
// module on the real clock, 1 ms latency each way and its 1.5 s restart: one
// switch beside the restart time, and the update (switch to flasher, write and
// verify 16 KiB, switch back, version) beside twice the restart plus the
// transfer's latency floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/FirmwareFile.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "session/ModuleSession.h"
#include "support/Trace.h"

namespace {

constexpr auto kLatency = std::chrono::milliseconds(1);

using Seconds = std::chrono::duration<double>;

std::string FirmwareFile() { return BenchFirmwareFile("vorlix_bench_update.hex", 7); }

class QuietWatch : public ModuleSession::SwitchWatch {
 public:
  void Announce(const std::string &) override {}
  void Progress(Clock::Duration, Clock::Duration) override {}
};

// A strict module in normal mode on the real clock, connected.
struct StrictModule {
  StrictModule() {
    SetTraceLevel(-1);
    module.SetLatency(kLatency);
    if (session.Connect() == ModuleSession::Search::Found) session.WaitForVersion();
  }
  ModuleEmulator module{Clock::Real(), ModuleEmulator::Mode::Normal, ModuleProfile::Strict()};
  EmulatorBackend backend{module};
  ModuleSession session{backend, Clock::Real(), "", nullptr};
};

double Restart() { return Seconds(ModuleProfile::Strict().restartTime).count(); }

// One switch per iteration, alternating the direction.
void BM_StrictSwitch(benchmark::State &state) {
  StrictModule rig;
  ModuleSession &session = rig.session;
  if (!session.Working()) {
    state.SkipWithError("no virtual module");
    return;
  }
  QuietWatch watch;
  Seconds worst{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (session.SwitchMode(watch) != ModuleSession::Switch::Done) {
      state.SkipWithError("the module did not come back");
      break;
    }
    worst = std::max<Seconds>(worst, std::chrono::steady_clock::now() - start);
  }
  state.counters["restart_s"] = Restart();
  state.counters["limit_s"] = Restart() + 0.25;
  state.counters["worst_switch_s"] = worst.count();
}
BENCHMARK(BM_StrictSwitch)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The whole update as 'firmware update' runs it, from normal mode back to
// normal mode.
void BM_StrictWholeUpdate(benchmark::State &state) {
  const std::string file = FirmwareFile();
  StrictModule rig;
  ModuleEmulator &module = rig.module;
  ModuleSession &session = rig.session;
  if (!session.Working()) {
    state.SkipWithError("no virtual module");
    return;
  }
  QuietWatch watch;
  int roundTrips = 0;
  Seconds total{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (session.SwitchMode(watch) != ModuleSession::Switch::Done) {
      state.SkipWithError("no flasher mode");
      break;
    }
    const int before = module.ReportsReceived();
    if (!session.Protocol()->WriteHexFile(true, MEMORY_FLASH, file, HIDVorlix4x20::kNoLimit)) {
      state.SkipWithError("the write failed");
      break;
    }
    roundTrips = module.ReportsReceived() - before;
    if (session.SwitchMode(watch) != ModuleSession::Switch::Done || !session.WaitForVersion()) {
      state.SkipWithError("no normal mode");
      break;
    }
    total += std::chrono::steady_clock::now() - start;
  }
  const double perUpdate = total.count() / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  const double transferFloor = roundTrips * 2 * Seconds(kLatency).count();
  const double floor = 2 * Restart() + transferFloor;
  state.counters["round_trips"] = roundTrips;
  state.counters["transfer_floor_s"] = transferFloor;
  state.counters["floor_s"] = floor;
  state.counters["limit_s"] = 1.15 * floor;
  state.counters["update_s"] = perUpdate;
  state.counters["vs_floor"] = perUpdate / floor;
  std::filesystem::remove(file);
}
BENCHMARK(BM_StrictWholeUpdate)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
