#include "support/ParseNumber.h"

#include <cstdlib>

int32_t ParseNumber(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  if (*text == 'x') return static_cast<int32_t>(std::strtol(text + 1, nullptr, 16));
  return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}
