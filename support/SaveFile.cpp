#include "support/SaveFile.h"

#include <atomic>
#include <cerrno>

#include "support/FileAccess.h"

SaveFile::~SaveFile() { Discard(); }

void SaveFile::Fail(const char* verb, int errorNumber) {
  if (error != 0) return;
  error = errorNumber != 0 ? errorNumber : EIO;
  problem = FileAccess::Describe(verb, target, error);
}

bool SaveFile::Write(const void* bytes, size_t length) {
  if (!file) return false;
  if (length > 0 && std::fwrite(bytes, 1, length, file) != length) Fail("write", errno);
  return error == 0;
}

bool SaveFile::Commit() {
  if (!file) {
    if (error == 0) Fail("write", EBADF);
    return false;
  }
  if (std::fflush(file) != 0 || std::ferror(file)) Fail("write", errno);
  int why = 0;
  if (error == 0 && !temporary.empty() && !SyncToDisk(why)) Fail("write", why);
  const int closed = std::fclose(file);
  file = nullptr;
  if (closed != 0) Fail("write", errno);
  if (error == 0 && !temporary.empty() && !Replace(why)) Fail("write", why);
  if (error != 0 && !temporary.empty()) RemoveTemporary();
  temporary.clear();
  return error == 0;
}

void SaveFile::Discard() {
  if (file) std::fclose(file);
  file = nullptr;
  if (!temporary.empty()) RemoveTemporary();
  temporary.clear();
}

std::string SaveFile::TemporaryName(unsigned long processId) {
  static std::atomic<unsigned> serial{0};
  return target + ".part" + std::to_string(processId) + "-" + std::to_string(serial++);
}
