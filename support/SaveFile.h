#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Writes a file whole or not at all: the bytes go to a new file beside the target, which
// replaces the target only once everything is written and flushed to the disk. A failed
// or abandoned write leaves the previous file as it was and nothing beside it. A target
// that is not a regular file (a device such as /dev/full, a pipe) is written directly:
// there is nothing to replace.
class SaveFile {
 public:
  SaveFile() = default;
  explicit SaveFile(std::string target) : target(std::move(target)) {}
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  // Creates the new file. False when it cannot be created; Problem() says why
  // ("cannot create PATH: REASON").
  bool Open();
  bool Open(const std::string& path) {
    target = path;
    return Open();
  }
  // Null unless open. Writes through it count: Commit checks the stream's error state.
  FILE* Stream() const { return file; }
  bool Write(const void* bytes, size_t length);
  // Flushes, closes and puts the file in place. False when any write failed; Problem()
  // then says why ("cannot write PATH: No space left on device") and the target is
  // untouched.
  bool Commit();
  // Drops what was written; the target stays as it was.
  void Discard();

  bool IsOpen() const { return file != nullptr; }
  const std::string& Target() const { return target; }
  const std::string& Problem() const { return problem; }

 private:
  void Fail(const char* verb, int error);
  // Beside the target, unique to this process and call.
  std::string TemporaryName(unsigned long processId);
  // The platform's part (SaveFilePosix.cpp, SaveFileWindows.cpp); on failure `why` is the
  // errno value of the cause. SyncToDisk: the open file's bytes reach the disk.
  bool SyncToDisk(int& why);
  // Puts the temporary file in the target's place in one step.
  bool Replace(int& why);
  void RemoveTemporary();

  std::string target;
  std::string temporary;  // empty when writing the target directly
  FILE* file = nullptr;
  int error = 0;
  std::string problem;
};
