#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

// A disk that fills up after `bytes`: while the object lives, no file of this process grows
// beyond that size, and a write past it fails (EFBIG) instead of ending the process. Works
// without privileges; Active() is false where the limit cannot be set (the test then skips).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &previous) != 0) return;
    previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = bytes;
    active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Active() const { return active; }

 private:
  rlimit previous = {};
  sighandler_t previousHandler = SIG_DFL;
  bool active = false;
};
