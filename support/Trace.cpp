#include "support/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
// The one piece of global mutable state: written at start, read by every thread.
std::atomic<int32_t> traceThreshold{0};
}  // namespace

void SetTraceLevel(int32_t level) { traceThreshold.store(level, std::memory_order_relaxed); }

int32_t GetTraceLevel() { return traceThreshold.load(std::memory_order_relaxed); }

void Trace(int level, const char* format, ...) {
  if (level > GetTraceLevel()) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);

  // One line per message, written in one call so that lines of different threads never mix.
  std::string line;
  for (const char* p = buffer; *p; ++p) {
    if (*p != '\r') line += *p;
  }
  if (line.empty() || line.back() != '\n') line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}
