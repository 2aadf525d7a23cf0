#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "splash/SplashItemList.h"

// Writes a splash script as text (a ".splash" file, docs/splash-format.md): one item a
// line, repeat blocks braced and indented, custom characters as pictures. What it writes
// reads back (SplashSourceReader) to the same items, so an image decompiled and compiled
// again gives the same bytes.
class SplashSourceWriter {
 public:
  static std::string Write(const SplashItemList& items);
  // Writes the text whole to fileName ("-": standard output), or leaves it as it was; the
  // problem ("cannot write a.splash: ..."), empty when written.
  static std::string Save(const SplashItemList& items, const std::string& fileName);
  // Display codes as a quoted text: codes 0..7 as \0..\7, code 5C (the yen sign) as \\,
  // a quote as \", characters the display draws as themselves (UTF-8), other codes as \xHH.
  static std::string Quote(const uint8_t* codes, size_t length);
};
