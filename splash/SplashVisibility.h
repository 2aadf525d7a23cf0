#pragma once

#include <vector>

#include "splash/SplashEncoder.h"
#include "splash/SplashItemList.h"

// Whether the text of a splash can be seen at all. The display controller's own reset and
// the built-in initialisation both leave the display switched off, so a splash of text and
// waits shows nothing unless something switches the display on: a line of "lcd.ini" or an
// item of the list. The initialisation itself stays as it is, since the module may rely on
// it; the editor offers the item instead.
class SplashVisibility {
 public:
  static constexpr const char* kHint =
      "This splash never switches the display on: its text will not be visible. Add 'Display ON' at the start?";

  // True when the list writes text, the display is off after the initialisation records and
  // no item of the list switches it on.
  static bool NeverSwitchedOn(const std::vector<InitRecord>& init, const SplashItemList& list);
  // The command the command editor makes of "Display ON" alone: display on, cursor and
  // blinking off.
  static SplashItem DisplayOnItem();

 private:
  // The state after instruction i: unchanged unless it is a display on/off control.
  static bool After(bool on, int32_t instruction);
};
