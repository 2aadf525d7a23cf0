#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "splash/SplashItem.h"

// Reads the text form of a splash script (a ".splash" file, docs/splash-format.md) into the
// items the splash editor's list would hold: one item a line, fades and scrolling expanded
// as the editor expands them, repeat blocks braced. The first mistake ends the reading and
// is named by its line and column (characters, from 1) and what was expected there.
class SplashSourceReader {
 public:
  struct Result {
    bool ok = false;
    std::vector<SplashItem> items;
    // Where each item comes from, item by item (its line's first word), for the mistakes
    // found later: the item that does not fit the budget.
    struct Place {
      int line = 0;
      int column = 0;
    };
    std::vector<Place> places;
    // The mistake: where, and what was expected.
    int line = 0;
    int column = 0;
    std::string what;

    // "boot.splash:7:12: contrast level 300 is outside 0–255".
    std::string Message(const std::string& fileName) const;
  };

  static Result Read(std::string_view text);
};
