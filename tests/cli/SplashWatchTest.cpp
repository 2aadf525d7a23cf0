// Watching the virtual module play its splash: `splash start --watch`.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "cli/SplashWatch.h"
#include "emulator/ModuleEmulator.h"
#include "support/ManualClock.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// A splash image: length, start marker, the records, end marker.
Bytes Image(const Bytes& records) {
  const size_t length = 4 + records.size();
  Bytes image{static_cast<uint8_t>(length), 0x00, 0x03, 0x72, 0x00, 0x00};
  for (uint8_t b : records) image.push_back(b);
  image.push_back(0xFF);
  return image;
}

// LEDs 1, half a second, text "hi" on row 0, a tenth, LEDs 2 (then `ending`).
Bytes Records(const Bytes& ending) {
  Bytes records{0x02, 0x81, 0x01, 0x03, 0x71, 0x00, 0x05, 0x06, 0x94, 0x00,
                0x01, 0x00, 0x64, 0x80, 0x07, 0x95, 0x01, 0x00, 0x01, 0x02,
                'h',  'i',  0x03, 0x71, 0x00, 0x01, 0x02, 0x81, 0x02};
  for (uint8_t b : ending) records.push_back(b);
  return records;
}

struct Watched {
  explicit Watched(const Bytes& image) {
    module.WriteMemory(ModuleEmulator::Memory::Splash, 0, image);
    int error = 0;
    const int port = module.OpenPort(0, &error);
    Bytes start{0xC1, 0xFF};
    start.resize(64, 0);
    module.PortWrite(port, start.data(), start.size());
    module.ClosePort(port);
  }
  ManualClock clock{std::chrono::milliseconds(10)};
  ModuleEmulator module{clock};
  CapturedConsole console;
};

std::string Blank() { return "|" + std::string(20, ' ') + "|"; }

TEST(SplashWatch, PrintsTheDisplayAtEveryChangeInTheSplashsOwnTime) {
  Watched watched(Image(Records({})));
  SplashWatch(watched.console.Get(), false).Run(watched.module, watched.clock);
  const std::string rows =
      "row 1: " + Blank() + "\nrow 2: " + Blank() + "\nrow 3: " + Blank() + "\n";
  const std::string hi = "row 0: |hi" + std::string(18, ' ') + "|\n";
  EXPECT_EQ(watched.console.Out(),
            "at 0.0 s: display on, leds 0x01, backlight 20, contrast 128\nrow 0: " + Blank() +
                "\n" + rows + "at 0.5 s: display on, leds 0x01, backlight 20, contrast 128\n" + hi +
                rows + "at 0.6 s: display on, leds 0x02, backlight 20, contrast 128\n" + hi + rows +
                "The splash ended after 0.6 s.\n");
  // As long as the module takes to play it, waited on the module's clock.
  EXPECT_EQ(watched.clock.Now(), 600ms);
  EXPECT_FALSE(watched.module.SplashPlaying());
}

TEST(SplashWatch, OnATerminalEachPictureIsDrawnOverTheOneBefore) {
  Watched watched(Image(Records({})));
  SplashWatch(watched.console.Get(), true).Run(watched.module, watched.clock);
  const std::string out = watched.console.Out();
  // Two redraws, each going back to the first of the five lines and erasing every line.
  size_t redraws = 0;
  for (size_t at = 0; (at = out.find("\x1b[5F", at)) != std::string::npos; ++at) ++redraws;
  EXPECT_EQ(redraws, 2u) << out;
  EXPECT_NE(out.find("\x1b[5F\x1b[2Kat 0.6 s: display on, leds 0x02"), std::string::npos) << out;
}

TEST(SplashWatch, ASplashHeldForeverIsWatchedUntilStopped) {
  Watched watched(Image(Records({0x03, 0x71, 0xFF, 0xFF, 0x02, 0x81, 0x04})));
  SplashWatch watch(watched.console.Get(), false);
  std::thread stopper([&] {
    while (watched.console.Out().find("Ctrl-C ends the watch") == std::string::npos) {
      std::this_thread::sleep_for(1ms);
    }
    watch.Stop();
  });
  watch.Run(watched.module, watched.clock);
  stopper.join();
  const std::string out = watched.console.Out();
  EXPECT_NE(out.find("The splash holds here (a wait forever); Ctrl-C ends the watch.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("ended"), std::string::npos) << out;
  EXPECT_EQ(watched.module.Leds(), 2);
}

// The command: after `splash start --watch` the state keeps what the splash left, where a
// plain `splash start` ends before the splash's first wait is over.
TEST(SplashWatch, TheStateKeepsWhatTheWatchedSplashLeft) {
  TempDir dir;
  WriteHexRecords("splash.hex", 0, Image(Records({})));
  ASSERT_EQ(RunCli(Simulated({"splash", "upload", "splash.hex"})).status, 0);
  CliRun plain = RunCli(Simulated({"splash", "start"}));
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err,
            "The virtual module plays the splash only while a program uses it: 'splash start "
            "--watch' shows it play.\n");
  CliRun watched = RunCli(Simulated({"splash", "start", "--watch"}));
  EXPECT_EQ(watched.status, 0) << watched.err;
  EXPECT_NE(watched.out.find("The splash ended after 0.6 s."), std::string::npos) << watched.out;
  CliRun show = RunCli(Simulated({"sim", "show"}));
  EXPECT_NE(show.out.find("row 0: |hi "), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("leds: 0x02"), std::string::npos) << show.out;

  CliRun real = RunCli({"splash", "start", "--watch"});
  EXPECT_EQ(real.status, 2);
  EXPECT_NE(real.err.find("splash start --watch needs --simulate"), std::string::npos) << real.err;
}

// A splash held forever is watched until Ctrl-C, which ends the watch, not the program: the
// state is saved as the splash left it.
TEST(SplashWatch, CtrlCEndsTheWatchOfAHeldSplashAndTheStateIsSaved) {
  TempDir dir;
  WriteHexRecords("splash.hex", 0, Image(Records({0x03, 0x71, 0xFF, 0xFF, 0x02, 0x81, 0x04})));
  ASSERT_EQ(RunCli(Simulated({"splash", "upload", "splash.hex"})).status, 0);
  const auto watch = StartCli(Simulated({"splash", "start", "--watch"}));
  std::string out;
  for (int i = 0; i < 1000 && out.find("Ctrl-C ends the watch") == std::string::npos; ++i) {
    std::this_thread::sleep_for(20ms);
    out = ProgramWords(".cli-out");
  }
  ASSERT_NE(out.find("Ctrl-C ends the watch"), std::string::npos) << out;
  watch->Interrupt();
  const CliRun run = FinishCli(*watch);
  EXPECT_EQ(run.status, 0) << run.err;
  CliRun show = RunCli(Simulated({"sim", "show"}));
  EXPECT_NE(show.out.find("leds: 0x02"), std::string::npos) << show.out;
}

}  // namespace
