// The window's firmware write with read-back on the virtual module (offscreen):
// - beside the command line's on the friendly and the strict module, both in real time as
//   the programs run them, with the processor time the window's thread spends meanwhile;
// - at 1 ms latency each way, the operation run whole on one worker thread, as the Flash
//   page runs it, beside the same write run on the window's thread where every reply wait
//   starts a helper thread of its own, and beside the round trips' latency floor.
#include <benchmark/benchmark.h>

#include <time.h>

#include <QApplication>
#include <QProgressBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CBaseClassForCards.h"
#include "app/CCardFlash.h"
#include "app/CVorlix4x20Dlg.h"
#include "bench/FirmwareFile.h"
#include "cli/Console.h"
#include "cli/DeviceCommands.h"
#include "cli/ProgressBar.h"
#include "cli/SimulatedModule.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "protocol/HIDVorlix4x20.h"
#include "session/ModuleSession.h"
#include "support/Prompter.h"
#include "support/Trace.h"
#include "widgets/DialogRunner.h"

namespace {

constexpr uint32_t kStart = 0x2000;
constexpr uint32_t kEnd = 0x6000;
constexpr auto kLatency = std::chrono::milliseconds(1);
using Seconds = std::chrono::duration<double>;

std::string FirmwareFile() { return BenchFirmwareFile("vorlix_bench_window.hex", 3); }

// Answers yes and keeps the last message.
class QuietPrompter : public Prompter {
 public:
  void Message(const std::string &text) override { last = text; }
  bool AskOkCancel(const std::string &) override { return true; }
  bool AskYesNo(const std::string &) override { return true; }
  Answer AskYesNoCancel(const std::string &) override { return Answer::Yes; }
  std::optional<std::string> OpenFile(const std::string &, const std::string &) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFile(const std::string &, const std::string &) override { return std::nullopt; }
  void SetWaitCursor(bool) override {}

  std::string last;
};

class NoDialogs : public DialogRunner {
 public:
  int Run(QDialog &) override { return 0; }
};

// The processor time of the calling thread.
Seconds ThreadCpu() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return Seconds(static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9);
}

// The command line's write: its virtual module and session on the real clock, its event
// sink drawing the progress bar as on a terminal (into the null device); the write alone
// is timed, as the window's is.
class CommandLineWrite {
 public:
  explicit CommandLineWrite(const ModuleProfile &profile)
      : sink(std::fopen("/dev/null", "w")),
        console(sink, sink),
        bar(sink, true),
        commands(console, bar),
        simulated(Clock::Real(), true, "", 1, {}, profile),
        session(simulated.Backend(), Clock::Real(), "", &commands) {}
  ~CommandLineWrite() {
    session.Release();
    std::fclose(sink);
  }

  bool Connect() { return session.Connect() == ModuleSession::Search::Found && session.Working(); }
  bool Write(const std::string &file) {
    return session.Protocol()->WriteHexFile(false, MEMORY_FLASH, file, HIDVorlix4x20::kNoLimit);
  }

 private:
  FILE *sink;
  Console console;
  ProgressBar bar;
  DeviceCommands commands;
  SimulatedModule simulated;
  ModuleSession session;
};

// The window's write as the Flash page runs it ("Write firmware", the file chosen): on a
// worker thread while the window's thread handles events, progress on the page's bar, the
// result in a box. The file dialog and the remembered folder are left out, as the command
// line's argument parsing is.
class WindowWrite {
 public:
  explicit WindowWrite(const ModuleProfile &profile)
      : module(Clock::Real(), ModuleEmulator::Mode::Flasher, profile),
        backend(module),
        window(backend, Clock::Real(), prompter, dialogs) {}

  bool Connect() {
    window.InitialiseDialog();
    window.show();
    if (!window.CommandProtocol() ||
        window.CardSheet()->currentIndex() != CBaseClassForCards::kFlashPage)
      return false;
    QObject::connect(window.CardSheet()->FlashCard()->ProgressBar(), &QProgressBar::valueChanged,
                     [this](int value) { barChanges += value != 0; });
    return true;
  }
  bool Write(const std::string &file) {
    prompter.last.clear();
    window.RunOperation([&] {
      window.CommandProtocol()->WriteHexFile(false, MEMORY_FLASH, file, HIDVorlix4x20::kNoLimit);
    });
    return prompter.last == "Status: File write completed";
  }
  // How often the page's progress bar showed a step so far.
  int barChanges = 0;

 private:
  QuietPrompter prompter;
  NoDialogs dialogs;
  ModuleEmulator module;
  EmulatorBackend backend;
  CVorlix4x20Dlg window;
};

// One write by each program per iteration, on modules of the same profile: the real time
// of each, their ratio, and the window's thread's processor time beside the window's write.
void WindowBesideCommandLine(benchmark::State &state, const ModuleProfile &profile) {
  SetTraceLevel(-1);
  const std::string file = FirmwareFile();
  CommandLineWrite cli(profile);
  WindowWrite gui(profile);
  if (!cli.Connect() || !gui.Connect()) {
    state.SkipWithError("no virtual module");
    return;
  }
  Seconds cliTotal{0}, windowTotal{0}, windowCpu{0};
  const int barChangesBefore = gui.barChanges;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const bool cliWrote = cli.Write(file);
    cliTotal += std::chrono::steady_clock::now() - start;
    const Seconds cpuBefore = ThreadCpu();
    start = std::chrono::steady_clock::now();
    const bool windowWrote = gui.Write(file);
    windowTotal += std::chrono::steady_clock::now() - start;
    windowCpu += ThreadCpu() - cpuBefore;
    if (!cliWrote || !windowWrote) {
      state.SkipWithError(cliWrote ? "the window's write failed" : "the command line's write failed");
      break;
    }
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["cli_s"] = cliTotal.count() / n;
  state.counters["window_s"] = windowTotal.count() / n;
  state.counters["window_vs_cli"] = windowTotal / cliTotal;
  state.counters["gui_cpu_s"] = windowCpu.count() / n;
  state.counters["gui_cpu_share"] = windowCpu / windowTotal;
  state.counters["bar_changes_per_s"] = (gui.barChanges - barChangesBefore) / windowTotal.count();
  std::filesystem::remove(file);
}

void BM_WindowBesideCommandLineFriendly(benchmark::State &state) {
  WindowBesideCommandLine(state, ModuleProfile::Friendly());
}
BENCHMARK(BM_WindowBesideCommandLineFriendly)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WindowBesideCommandLineStrict(benchmark::State &state) {
  WindowBesideCommandLine(state, ModuleProfile::Strict());
}
BENCHMARK(BM_WindowBesideCommandLineStrict)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void OneWorkerOrThreadPerWait(benchmark::State &state, bool onWorker) {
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

void BM_WindowWriteOnOneWorker(benchmark::State &state) { OneWorkerOrThreadPerWait(state, true); }
BENCHMARK(BM_WindowWriteOnOneWorker)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WindowWriteThreadPerWait(benchmark::State &state) { OneWorkerOrThreadPerWait(state, false); }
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
