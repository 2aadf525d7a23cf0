/*
 * Points standard error's descriptor at another file after keeping a duplicate of the old one as a
 * stream; the destructor flushes, then restores the descriptor from that duplicate.
 */
#include "cli/ErrorStreamRedirect.h"

bool ErrorStreamRedirect::To(FILE* file) {
  if (previous) return false;
  std::fflush(stderr);
  savedFd = Duplicate(Descriptor(stderr));
  previous = savedFd >= 0 ? Stream(savedFd) : nullptr;
  // On failure, closing previous also closes savedFd, so a bare duplicate is closed only when no
  // stream was made.
  if (!previous || !Replace(Descriptor(stderr), Descriptor(file))) {
    if (previous) {
      std::fclose(previous);
    } else if (savedFd >= 0) {
      Close(savedFd);
    }
    previous = nullptr;
    savedFd = -1;
    return false;
  }
  return true;
}

ErrorStreamRedirect::~ErrorStreamRedirect() {
  if (!previous) return;
  std::fflush(stderr);
  Replace(Descriptor(stderr), savedFd);
  std::fclose(previous);
}
