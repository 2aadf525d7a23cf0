#pragma once

#include <filesystem>
#include <string>

// A fresh folder that is the working folder while the object lives (files such as
// "lcd.ini" and "splash_write.hex" live in the working folder). Removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path; }
  std::string File(const std::string& name) const { return (path / name).string(); }
  // Writes a file in the folder (binary, exactly the given bytes).
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path;
  std::filesystem::path previous;
};
