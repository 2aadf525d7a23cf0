#pragma once

#include <fstream>
#include <sstream>
#include <string>

// What a program wrote to a file, with "\n" line ends: on Windows its standard streams are
// text streams, which end lines with "\r\n".
inline std::string ProgramWords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}
