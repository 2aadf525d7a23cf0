#pragma once

#include <cstdint>

// Diagnostic trace on standard error. Levels: 0 errors and outcomes, 1 transfer steps and
// traffic, 2 report names, 3 keys and infrared. A message is written only when its level
// is not above the threshold; the user interface never shows it.
void Trace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The level of real faults (a thread that will not stop, a file or device that cannot be
// opened): with the threshold at this level, they alone are traced.
constexpr int kTraceFaults = -1;
// A threshold below every level: nothing is traced.
constexpr int32_t kTraceNothing = -2;
void SetTraceLevel(int32_t level);
int32_t GetTraceLevel();
