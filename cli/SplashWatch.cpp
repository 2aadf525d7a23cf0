/*
 * Plays out a splash the virtual module has begun. It waits on the module's clock until each due
 * step and draws a five-line block of the display state whenever the picture changes. It ends when
 * no step is due or, for a held splash, only on Stop. When drawing in place, each block overwrites
 * the one before with terminal escapes.
 */
#include "cli/SplashWatch.h"

#include <cstdio>

#include "cli/OfflineCommands.h"
#include "emulator/ModuleEmulator.h"

namespace {
std::string Seconds(Clock::Duration d) {
  char text[32];
  // Durations count milliseconds here, so 1500 prints as "1.5 s".
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(d.count()) / 1000.0);
  return text;
}
}  // namespace

std::string SplashWatch::Block(const ModuleEmulator& module, Clock::Duration at) {
  char values[128];
  std::snprintf(values, sizeof values, ": display %s, leds 0x%02X, backlight %d, contrast %d",
                module.DisplayOn() ? "on" : "off", module.Leds(), module.Backlight(),
                module.Contrast());
  std::string text = "at " + Seconds(at) + values + "\n";
  // The four row lines after the header line make the five kBlockLines that Show climbs back over.
  const std::array<std::string, 4> rows = module.DisplayRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    text += "row " + std::to_string(i) + ": |" + OfflineCommands::ShowRow(rows[i]) + "|\n";
  }
  return text;
}

void SplashWatch::Show(const std::string& block) {
  if (!inPlace || !shownOnce) {
    console.Out(block);
  } else {
    // Back to the first line of the block before, each line erased before it is drawn.
    std::string drawn = "\x1b[" + std::to_string(kBlockLines) + "F";
    size_t from = 0;
    for (size_t end; (end = block.find('\n', from)) != std::string::npos; from = end + 1) {
      drawn += "\x1b[2K" + block.substr(from, end + 1 - from);
    }
    console.Out(drawn);
  }
  shownOnce = true;
}

bool SplashWatch::Wait(Clock& clock, Clock::Duration d) {
  return !clock.WaitFor(
      signal, [this] { return stopped; }, d);
}

void SplashWatch::Stop() {
  signal.Publish([this] { stopped = true; });
}

void SplashWatch::Run(ModuleEmulator& module, Clock& clock) {
  if (module.StoredSplashSize() == 0) {
    console.Out("The module holds no splash to play.");
    return;
  }
  // The picture, whatever the time: the same picture later is no change.
  auto picture = [](const std::string& block) { return block.substr(block.find(':')); };
  const Clock::Duration start = clock.Now();
  std::string shown = Block(module, Clock::Duration{0});
  Show(shown);
  for (;;) {
    const std::optional<Clock::Duration> due = module.SplashDueIn();
    if (!due) break;
    if (!Wait(clock, *due)) return;
    const std::string block = Block(module, clock.Now() - start);
    if (picture(block) == picture(shown)) continue;
    Show(block);
    shown = block;
  }
  if (module.SplashHeld()) {
    console.Out("The splash holds here (a wait forever); Ctrl-C ends the watch.");
    // Each hour-long wait that ends without Stop simply waits again.
    while (Wait(clock, std::chrono::hours(1))) {
    }
    return;
  }
  console.Out("The splash ended after " + Seconds(clock.Now() - start) + ".");
}
