#pragma once

#include <QString>
#include <string>

// A path as the user reads it in a status line: the home folder shortened to "~"; on
// Windows the whole path in its own form ("C:\Users\me\file.h").
class FolderText {
 public:
  static QString Short(const std::string& path);
};
