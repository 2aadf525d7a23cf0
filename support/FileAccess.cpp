/*
 * Holds the platform-independent helpers: error texts for files, UTF-8 names back from
 * std::filesystem, and OpenOutput's choice between copying a held descriptor and opening the name.
 */
#include "support/FileAccess.h"

#include <atomic>
#include <cstring>

#include "support/ProcessId.h"

std::string FileAccess::Shown(const std::string& path) {
  return path == kStandardOutput ? "standard output" : path;
}

std::string FileAccess::Describe(const char* verb, const std::string& path, int error) {
  return std::string("cannot ") + verb + " " + Shown(path) + ": " + std::strerror(error);
}

std::string FileAccess::NameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  // u8string holds char8_t, so its bytes are copied unchanged into a plain string.
  return std::string(name.begin(), name.end());
}

bool FileAccess::IsDirectory(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(PathOf(path), ignored);
}

std::string FileAccess::NameBeside(const std::string& path) {
  static std::atomic<unsigned> serial{0};
  // The process id and a per-process counter keep names apart: "a.hex" gives "a.hex.part<pid>-0",
  // then "-1".
  return path + ".part" + std::to_string(ProcessId::Current()) + "-" + std::to_string(serial++);
}

FILE* FileAccess::OpenOutput(const std::string& path, const char* mode) {
  const Destination d = DestinationOf(path);
  if (d.kind == Destination::Kind::Stream && d.descriptor >= 0) return CopyOf(d.descriptor, mode);
  return Open(path, d.append ? "a" : mode);
}
