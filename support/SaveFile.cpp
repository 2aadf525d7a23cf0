/*
 * Keeps the whole-or-nothing write of a file or stream target. Open picks, through
 * FileAccess::DestinationOf, between a temporary file beside the destination and an in-memory
 * buffer for a stream. Write adds bytes to one or the other, and Commit either renames the flushed
 * temporary into place or sends the buffer in one go. The first failure fixes error and problem,
 * and later calls keep failing with it. The order the code needs is Open, any number of Writes,
 * then Commit or Discard; the destructor discards.
 */
#include "support/SaveFile.h"

#include <cerrno>

SaveFile::~SaveFile() { Discard(); }

void SaveFile::Fail(const char* verb, int errorNumber) {
  // Only the first failure is kept, so a later close or rename error cannot hide the write error
  // that caused it.
  if (error != 0) return;
  // A failure that left errno at 0 still counts, reported as EIO.
  error = errorNumber != 0 ? errorNumber : EIO;
  problem = FileAccess::Describe(verb, target, error);
}

bool SaveFile::Open() {
  // Reopening first drops what an earlier Open left, its temporary file included.
  Discard();
  error = 0;
  problem.clear();
  destination = FileAccess::DestinationOf(target);
  int why = 0;
  switch (destination.kind) {
    case FileAccess::Destination::Kind::Refused:
      Fail("create", destination.error);
      return false;
    case FileAccess::Destination::Kind::Stream:
      // Opened only when there is something whole to send: a pipe's reader would take an
      // early close for the end of the data.
      if (std::string refused = FileAccess::WriteProblem(target); !refused.empty()) {
        error = -1;  // the reason is in the text
        problem = std::move(refused);
        return false;
      }
      streaming = true;
      return true;
    case FileAccess::Destination::Kind::File:
      if (CreateTemporary(why)) return true;
      temporary.clear();
      Fail("create", why);
      return false;
  }
  return false;
}

bool SaveFile::Write(const void* bytes, size_t length) {
  if (streaming) {
    // Once a write has failed nothing more is buffered, and Commit then sends nothing.
    if (error == 0) pending.append(static_cast<const char*>(bytes), length);
    return error == 0;
  }
  // Without an open file (Open failed, or after Commit or Discard) a write is refused even while
  // error is still 0.
  if (!file) return false;
  if (length > 0 && std::fwrite(bytes, 1, length, file) != length) Fail("write", errno);
  return error == 0;
}

bool SaveFile::Commit() {
  if (streaming) {
    int why = 0;
    // The stream is opened and written only here, and only if no Write failed.
    if (error == 0 && !SendToStream(why)) Fail("write", why);
    streaming = false;
    pending.clear();
    return error == 0;
  }
  if (!file) {
    if (error == 0) Fail("write", EBADF);
    return false;
  }
  // fflush empties the C library's buffer; ferror also catches an earlier fwrite error left on the
  // stream.
  if (std::fflush(file) != 0 || std::ferror(file)) Fail("write", errno);
  int why = 0;
  if (error == 0 && !SyncToDisk(why)) Fail("write", why);
  // The file is closed even after a failure so that the handle does not stay open; the rename
  // below is then skipped and the old target stays.
  const int closed = std::fclose(file);
  file = nullptr;
  if (closed != 0) Fail("write", errno);
  if (error == 0 && !Replace(why)) Fail("write", why);
  // On any failure the temporary is removed, so nothing is left beside the target.
  if (error != 0) RemoveTemporary();
  temporary.clear();
  return error == 0;
}

void SaveFile::Discard() {
  streaming = false;
  pending.clear();
  if (file) std::fclose(file);
  file = nullptr;
  if (!temporary.empty()) RemoveTemporary();
  temporary.clear();
}
