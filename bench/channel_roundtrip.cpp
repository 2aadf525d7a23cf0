// The channel's own cost: a report written through HIDDevice to the virtual module and its
// answer delivered back to a sink, and how often an idle channel's reader wakes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "bench/CountingSink.h"
#include "emulator/ModuleEmulator.h"
#include "hid/EmulatorBackend.h"
#include "hid/HIDDevice.h"

namespace {

// Describes emulator interface interfaceIndex as a 64-byte HID interface; only interface 0 takes
// output reports, so the others can only be read.
std::unique_ptr<HIDDescriptor> CommandInterface(int interfaceIndex = 0) {
  HidInterfaceInfo info;
  info.path = EmulatorBackend::PathOf(0, interfaceIndex);
  info.vendorId = 0x04D8;
  info.productId = 0xC001;
  info.inputReportLength = 64;
  info.outputReportLength = interfaceIndex == 0 ? 64 : 0;
  return std::make_unique<HIDDescriptor>(info);
}

// Counts how often the reader comes back from a read: each return is one wake-up.
class CountingBackend : public HidBackend {
 public:
  explicit CountingBackend(HidBackend& inner) : inner(inner) {}
  std::vector<HidInterfaceInfo> Enumerate() override { return inner.Enumerate(); }
  std::unique_ptr<HidConnection> Open(const std::string& path, int* error) override {
    std::unique_ptr<HidConnection> connection = inner.Open(path, error);
    if (!connection) return nullptr;
    return std::make_unique<Counting>(std::move(connection), reads);
  }
  std::atomic<int> reads{0};

 private:
  // Every return from Read counts, whether it brought a report, timed out or failed.
  class Counting : public HidConnection {
   public:
    Counting(std::unique_ptr<HidConnection> inner, std::atomic<int>& reads) : inner(std::move(inner)), reads(reads) {}
    int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override {
      int n = inner->Read(buffer, capacity, timeoutMs);
      // Relaxed ordering is enough here: only the count itself is shared, and it is read after a
      // two-second sleep.
      reads.fetch_add(1, std::memory_order_relaxed);
      return n;
    }
    int Write(const uint8_t* data, size_t length) override { return inner->Write(data, length); }
    void Interrupt() override { inner->Interrupt(); }

   private:
    std::unique_ptr<HidConnection> inner;
    std::atomic<int>& reads;
  };
  HidBackend& inner;
};

void BM_ReportRoundTrip(benchmark::State& state) {
  ModuleEmulator module(Clock::Real());
  EmulatorBackend backend(module);
  HIDDevice channel(CommandInterface(), backend, Clock::Real());
  CountingSink sink;
  channel.SetReportSink(&sink);
  const HArray request{0xF1};
  for (auto _ : state) {
    // The count is taken before the write, so an answer that lands at once still changes it; wait
    // then blocks until the count differs from before, woken by the sink's notify_one.
    int before = sink.reports.load(std::memory_order_acquire);
    if (!channel.WriteReport(request)) {
      state.SkipWithError("write failed");
      break;
    }
    sink.reports.wait(before, std::memory_order_acquire);
  }
  // The sink is declared after the channel, so it is destroyed first; the channel must stop
  // delivering to it before the function returns.
  channel.SetReportSink(nullptr);
  // kIsRate divides the iteration count by the elapsed real time: 5,000 round trips in 0.5 s show
  // as 10,000 per second.
  state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReportRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A key report from the module to the sink: the reader's share alone.
void BM_InputReportDelivery(benchmark::State& state) {
  ModuleEmulator module(Clock::Real());
  EmulatorBackend backend(module);
  // Interface 2 has no output reports, and the module's key press is the only traffic, so only the
  // reader's delivery is timed.
  HIDDevice channel(CommandInterface(2), backend, Clock::Real());
  CountingSink sink;
  channel.SetReportSink(&sink);
  for (auto _ : state) {
    int before = sink.reports.load(std::memory_order_acquire);
    module.PressKeys(1, 0);
    sink.reports.wait(before, std::memory_order_acquire);
  }
  channel.SetReportSink(nullptr);
}
BENCHMARK(BM_InputReportDelivery)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_IdleReaderWakeups(benchmark::State& state) {
  ModuleEmulator module(Clock::Real());
  EmulatorBackend emulator(module);
  CountingBackend backend(emulator);
  HIDDevice channel(CommandInterface(), backend, Clock::Real());
  // No sink and no writes: every read counted in this window is the idle reader waking on its own.
  const auto idle = std::chrono::seconds(2);
  int wakeups = 0;
  for (auto _ : state) {
    int before = backend.reads.load();
    std::this_thread::sleep_for(idle);
    wakeups = backend.reads.load() - before;
  }
  // The Read returns in the single two-second window, per second: 30 reads give 15 wake-ups a
  // second.
  state.counters["wakeups_per_s"] = static_cast<double>(wakeups) / std::chrono::duration<double>(idle).count();
}
BENCHMARK(BM_IdleReaderWakeups)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
