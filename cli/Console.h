#pragma once

#include <cstdio>
#include <string>

// Where a command's words go: results to out, errors to err. Each message is written whole
// and ends its line. A write that fails is noted with its reason, for the check at the end
// of the program (a flushed stream keeps only that it failed, not why).
class Console {
 public:
  Console(FILE* out, FILE* err) : out(out), err(err) {}

  void Out(const std::string& text) const { Write(out, text); }
  void Err(const std::string& text) const { Write(err, text); }
  FILE* OutStream() const { return out; }
  FILE* ErrStream() const { return err; }

  // The errno value of the first failed write of any Console to stream; 0 when none failed.
  static int WriteError(FILE* stream);

 private:
  static void Write(FILE* stream, const std::string& text);

  FILE* out;
  FILE* err;
};
