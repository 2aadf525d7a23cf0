#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "splash/SplashItem.h"

// The texts a user sees for splash items: one-line descriptions, and the escaped form of
// display text in which the custom characters 0..7 can be typed ("\0".."\7", "\\").
class SplashText {
 public:
  // The row text of the item list; "Unknown" for a kind outside 0..8.
  static std::string Describe(const SplashItem& item);
  // Codes 0..7 become "\0".."\7" and a backslash becomes two; other bytes stay as they are.
  static std::string Escape(const uint8_t* bytes, size_t length);
  // The reverse of Escape. A backslash before anything else (or at the end) stays. The
  // result may hold code 0, so it is a byte array, not a C string.
  static std::vector<uint8_t> Unescape(const std::string& text);
  // The name of a display-controller instruction by its highest set bit ("clear", "DDRAM", ...).
  static const char* InstructionName(uint8_t instruction);
};

inline std::string DescribeItem(const SplashItem& item) { return SplashText::Describe(item); }
inline std::string EscapeText(const uint8_t* bytes, size_t length) { return SplashText::Escape(bytes, length); }
inline std::vector<uint8_t> UnescapeText(const std::string& text) { return SplashText::Unescape(text); }
