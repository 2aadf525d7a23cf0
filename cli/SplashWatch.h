#pragma once

#include <string>

#include "cli/Console.h"
#include "support/Clock.h"
#include "support/Signal.h"

class ModuleEmulator;

// `splash start --watch`: waits on the virtual module's clock while it plays its splash and
// prints the display each time it changes, until the splash ends (or, held by a wait
// forever, until Stop). The virtual module plays only while a program runs: without a watch
// the program ends before the splash's first wait is over.
class SplashWatch {
 public:
  static constexpr int kBlockLines = 5;

  // inPlace: each block is drawn over the one before (a terminal that follows escapes);
  // otherwise blocks follow each other.
  SplashWatch(const Console& console, bool inPlace) : console(console), inPlace(inPlace) {}

  // Watches the splash the module has begun; clock is the module's (real time in the
  // program, a fake clock in tests).
  void Run(ModuleEmulator& module, Clock& clock);
  // Ends Run; any thread (the Ctrl-C watch's).
  void Stop();

  // What the module shows at splash time `at`: a line with the time, display, LEDs,
  // backlight and contrast, then the four rows as `sim show` prints them.
  static std::string Block(const ModuleEmulator& module, Clock::Duration at);

 private:
  // Waits `d` on clock; false when stopped meanwhile.
  bool Wait(Clock& clock, Clock::Duration d);
  void Show(const std::string& block);

  const Console& console;
  const bool inPlace;
  bool shownOnce = false;
  Signal signal;
  bool stopped = false;
};
