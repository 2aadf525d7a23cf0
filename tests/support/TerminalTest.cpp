// What a command learns of where its output goes when that is no terminal: plain lines at
// the usual width, never cursor movement.
#include "support/Terminal.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(Terminal, AFileOrTheNullDeviceIsNoTerminalAndHasTheFallbackWidth) {
#ifdef _WIN32
  const char* const nullDevice = "NUL";  // a character device, which is not a console
#else
  const char* const nullDevice = "/dev/null";
#endif
  struct Case {
    const char* name;
    FILE* stream;
  } cases[] = {
      {"a file", std::tmpfile()},
      {"the null device", std::fopen(nullDevice, "w")},
      {"no stream", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Terminal::Is(c.stream));
    EXPECT_EQ(Terminal::Width(c.stream, 77), 77u);
    EXPECT_FALSE(Terminal::EnableEscapes(c.stream));
    if (c.stream) std::fclose(c.stream);
  }
}

}  // namespace
