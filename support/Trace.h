#pragma once

#include <cstdint>
#include <cstdio>

// MinGW's C++ library prints through its own C99 functions (%zu and all); its compiler
// checks plain "printf" formats against the old Windows runtime, which lacks them.
#ifdef __MINGW_PRINTF_FORMAT
#define VORLIX_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define VORLIX_PRINTF_FORMAT printf
#endif

// Diagnostic trace on standard error. Levels: 0 errors and outcomes, 1 transfer steps and
// traffic, 2 report names, 3 keys and infrared. A message is written only when its level
// is not above the threshold; the user interface never shows it.
void Trace(int level, const char* format, ...) __attribute__((format(VORLIX_PRINTF_FORMAT, 2, 3)));

// The level of real faults (a thread that will not stop, a file or device that cannot be
// opened): with the threshold at this level, they alone are traced.
constexpr int kTraceFaults = -1;
// A threshold below every level: nothing is traced.
constexpr int32_t kTraceNothing = -2;
void SetTraceLevel(int32_t level);
int32_t GetTraceLevel();
