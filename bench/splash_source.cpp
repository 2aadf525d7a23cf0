// Compiling and decompiling the largest splash the module takes: an image of 959 bytes,
// one short of the budget of 960 that 1024 bytes of splash memory give. Two lists fill it:
// the most bytes in few items (27 texts of 20 characters and 8 timers, 35 items) and the
// most items (307 LED settings and a repeat stop, 308 items).
//
//   bench_splash_source      compile: text -> items -> image; decompile: image -> items -> text
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "splash/SplashCompiler.h"
#include "splash/SplashDecoder.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "splash/SplashSourceWriter.h"
#include "support/Trace.h"

namespace {

constexpr int32_t kBudget = SplashCompiler::kDefaultBudget;

SplashItemVector LongTexts() {
  SplashItemVector items;
  for (int i = 0; i < 27; ++i) {
    SplashItem text;
    text.kind = Text;
    text.row = i % 4;
    text.length = 20;
    for (int k = 0; k < 20; ++k)
      text.text[k] = static_cast<uint8_t>(k < 8 ? k : 'A' + (i + k) % 26);
    items.Append(text);
  }
  for (int i = 0; i < 8; ++i) {
    SplashItem timer;
    timer.kind = Timer;
    timer.delay = 5;
    items.Append(timer);
  }
  return items;
}

SplashItemVector ManyItems() {
  SplashItemVector items;
  for (int i = 0; i < 307; ++i) {
    SplashItem leds;
    leds.kind = Led;
    leds.mask = i & 0xFF;
    items.Append(leds);
  }
  SplashItem stop;
  stop.kind = CycleStop;
  items.Append(stop);
  return items;
}

SplashItemVector List(int which) { return which == 0 ? LongTexts() : ManyItems(); }

std::vector<uint8_t> Image(const SplashItemList& items) {
  SplashEncoder encoder;
  encoder.SetFileNames("no-such-lcd.ini", "SplashContent.h");
  SplashImage image = encoder.EncodeSplash(items, kBudget, false);
  SplashEncoder::WriteHeader(image);
  return {image.buffer.begin(), image.buffer.begin() + image.placed};
}

void Compile(benchmark::State& state) {
  SetTraceLevel(-1);
  const SplashItemVector items = List(static_cast<int>(state.range(0)));
  const std::string text = SplashSourceWriter::Write(items);
  SplashEncoder encoder;
  encoder.SetFileNames("no-such-lcd.ini", "SplashContent.h");
  size_t bytes = 0;
  for (auto _ : state) {
    const SplashCompiler::Output output =
        SplashCompiler::Compile(text, "largest.splash", kBudget, encoder);
    if (!output.ok) state.SkipWithError(output.problem.c_str());
    bytes = output.image.size();
    benchmark::DoNotOptimize(output.image.data());
  }
  state.counters["image_bytes"] = static_cast<double>(bytes);
  state.counters["items"] = items.Count();
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

void Decompile(benchmark::State& state) {
  SetTraceLevel(-1);
  const SplashItemVector items = List(static_cast<int>(state.range(0)));
  const std::vector<uint8_t> image = Image(items);
  for (auto _ : state) {
    SplashItemVector decoded;
    if (!DecodeSplash(image.data(), image.size(), kBudget, decoded))
      state.SkipWithError("does not decode");
    const std::string text = SplashSourceWriter::Write(decoded);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["image_bytes"] = static_cast<double>(image.size());
  state.counters["items"] = items.Count();
}

}  // namespace

// 0: 35 items of the most bytes; 1: 308 items.
BENCHMARK(Compile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Decompile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
