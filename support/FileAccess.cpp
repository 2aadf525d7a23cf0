#include "support/FileAccess.h"

#include <cstring>

std::string FileAccess::Describe(const char* verb, const std::string& path, int error) {
  return std::string("cannot ") + verb + " " + path + ": " + std::strerror(error);
}

std::string FileAccess::NameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

bool FileAccess::IsDirectory(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(PathOf(path), ignored);
}
