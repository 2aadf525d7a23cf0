/*
 * Answers Terminal's questions on POSIX through isatty and the TIOCGWINSZ ioctl on the stream's
 * descriptor.
 */
#include "support/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

bool Terminal::Is(FILE* stream) {
  const int fd = stream ? fileno(stream) : -1;
  return fd >= 0 && isatty(fd) == 1;
}

size_t Terminal::Width(FILE* stream, size_t fallback) {
  const int fd = stream ? fileno(stream) : -1;
  winsize size{};
  // A column count of 0 is treated as no answer and gives fallback.
  if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return fallback;
}

// Every terminal this runs on follows them.
bool Terminal::EnableEscapes(FILE* stream) { return Is(stream); }
