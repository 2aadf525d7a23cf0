#pragma once

#include <cstdio>
#include <string>

// Where a command's words go: results to out, errors to err. Each message is written whole
// and ends its line.
class Console {
 public:
  Console(FILE* out, FILE* err) : out(out), err(err) {}

  void Out(const std::string& text) const { Write(out, text); }
  void Err(const std::string& text) const { Write(err, text); }
  FILE* OutStream() const { return out; }
  FILE* ErrStream() const { return err; }

 private:
  static void Write(FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
    std::fflush(stream);
  }

  FILE* out;
  FILE* err;
};
