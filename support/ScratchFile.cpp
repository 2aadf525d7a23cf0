/*
 * Names a file in the system's temporary folder after the process id and a given name, and removes
 * it when the object goes. It copies the file's bytes through SaveFile, so the target gets them
 * whole or not at all.
 */
#include "support/ScratchFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/FileAccess.h"
#include "support/ProcessId.h"
#include "support/SaveFile.h"

ScratchFile::ScratchFile(const std::string& name) {
  if (name.empty()) return;
  // On error temp_directory_path returns an empty path, and the name then stands relative to the
  // current folder.
  std::error_code unknown;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(unknown);
  path = FileAccess::NameOf(folder /
                            ("vorlix4x20-" + std::to_string(ProcessId::Current()) + "-" + name));
}

ScratchFile::~ScratchFile() {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(FileAccess::PathOf(path), ignored);
}

std::string ScratchFile::CopyTo(const std::string& target) const {
  if (path.empty()) return {};
  std::ifstream in(FileAccess::PathOf(path), std::ios::binary);
  if (!in) return FileAccess::ReadProblem(path);
  // The whole file is read into memory before the target is opened.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SaveFile file(target);
  if (!file.Open()) return file.Problem();
  // The result is not checked here: Commit reports any failed write.
  file.Write(bytes.data(), bytes.size());
  return file.Commit() ? std::string() : file.Problem();
}
