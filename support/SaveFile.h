#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "support/FileAccess.h"

// Writes a file whole or not at all: the bytes go to a new file beside the target, which
// replaces the target only once everything is written and flushed to the disk. A failed
// or abandoned write leaves the previous file as it was and nothing beside it.
//
// The target is where FileAccess::DestinationOf says: a symbolic link writes the file it
// names (the new file is made in that file's folder, so the rename stays on one file
// system) and the link stays. Standard output ("-"), a device or a pipe is a stream: there
// is nothing to replace, and it is never replaced; its bytes wait in memory and go out
// together at Commit, so a failed write sends nothing and the whole is known before the
// first byte goes (a header that states its own size).
class SaveFile {
 public:
  SaveFile() = default;
  explicit SaveFile(std::string target) : target(std::move(target)) {}
  ~SaveFile();
  SaveFile(const SaveFile&) = delete;
  SaveFile& operator=(const SaveFile&) = delete;

  // Creates the new file, or for a stream makes sure it can be written. False when not;
  // Problem() says why ("cannot create PATH: REASON").
  bool Open();
  bool Open(const std::string& path) {
    target = path;
    return Open();
  }
  bool Write(const void* bytes, size_t length);
  // Flushes, closes and puts the file in place, or sends a stream its bytes. False when any
  // write failed; Problem() then says why ("cannot write PATH: No space left on device")
  // and a file target is untouched.
  bool Commit();
  // Drops what was written; the target stays as it was.
  void Discard();

  bool IsOpen() const { return file != nullptr || streaming; }
  // True while open on a stream.
  bool Streaming() const { return streaming; }
  const std::string& Target() const { return target; }
  // Where the bytes go: the regular file after the links, or the stream.
  const FileAccess::Destination& Destination() const { return destination; }
  const std::string& Problem() const { return problem; }

 private:
  void Fail(const char* verb, int error);
  // The platform's part (SaveFilePosix.cpp, SaveFileWindows.cpp); on failure `why` is the
  // errno value of the cause. CreateTemporary: the new file beside destination.path, open
  // in file. SyncToDisk: the open file's bytes reach the disk.
  bool CreateTemporary(int& why);
  bool SyncToDisk(int& why);
  // Puts the temporary file in the target's place in one step.
  bool Replace(int& why);
  void RemoveTemporary();
  // Opens the stream, writes pending whole and closes it again.
  bool SendToStream(int& why);

  std::string target;
  FileAccess::Destination destination;
  std::string temporary;  // the new file while a file target is written
  FILE* file = nullptr;
  bool streaming = false;
  std::string pending;  // a stream's bytes until Commit
  int error = 0;
  std::string problem;
};
