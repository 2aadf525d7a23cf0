#pragma once

#include <cstdio>
#include <string>

// Everything written so far to a stream of a temporary file (std::tmpfile()), which a test
// hands to the code under test in place of a terminal or a pipe. The stream stays at its end.
inline std::string WrittenText(FILE* stream) {
  std::fflush(stream);
  const long size = std::ftell(stream);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  std::rewind(stream);
  text.resize(std::fread(text.data(), 1, text.size(), stream));
  std::fseek(stream, 0, SEEK_END);
  return text;
}
