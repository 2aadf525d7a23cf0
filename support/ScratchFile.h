#pragma once

#include <string>

// A file of the program's own in the system's temporary folder, for data that has to be read
// back before it goes where the user wants it (a stream cannot be read back). Removed when
// the object goes.
class ScratchFile {
 public:
  // name: what the file is called after the program and its process; empty for no file.
  explicit ScratchFile(const std::string& name);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // The whole path; empty when there is no file.
  const std::string& Name() const { return path; }
  // Writes the file's bytes whole to target as every file the program writes is written.
  // Empty when done or when there is no file; otherwise the problem.
  std::string CopyTo(const std::string& target) const;

 private:
  std::string path;
};
