#pragma once

#include <cstdint>

// A disk that fills up after `bytes`: while the object lives, no file of this process grows
// beyond that size, and a write past it fails (EFBIG) instead of ending the process. Works
// without privileges; Active() is false where the limit cannot be set (the test then skips):
// Windows has no such limit.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Active() const { return active; }

 private:
  uint64_t previousSoft = 0;
  uint64_t previousHard = 0;
  void (*previousHandler)(int) = nullptr;
  bool saved = false;  // the limit and handler above are to be put back
  bool active = false;
};
