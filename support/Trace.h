#pragma once

#include <cstdint>

// Diagnostic trace on standard error. Levels: 0 errors and outcomes, 1 transfer steps and
// traffic, 2 report names, 3 keys and infrared. A message is written only when its level
// is not above the threshold; the user interface never shows it.
void Trace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SetTraceLevel(int32_t level);
int32_t GetTraceLevel();
