#pragma once

#include <QString>
#include <string>

// A path as the user reads it in a status line: the home folder shortened to "~".
class FolderText {
 public:
  static QString Short(const std::string& path);
};
