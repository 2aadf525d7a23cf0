#pragma once

#include <cstddef>
#include <cstdio>

// What a command needs to know of the terminal it writes to: whether there is one, how wide
// it is, and whether it follows the escape sequences that move the cursor and erase lines.
// A pipe, a file or the null device is no terminal.
class Terminal {
 public:
  static bool Is(FILE* stream);
  // Columns of the terminal, or fallback when stream is no terminal or does not say.
  static size_t Width(FILE* stream, size_t fallback);
  // Asks the terminal to follow escape sequences (cursor movement, erasing, colour). False
  // when it is no terminal or cannot: then write plain lines.
  static bool EnableEscapes(FILE* stream);
};
