#pragma once

#include <future>
#include <string>

// Reads a FIFO to its end on a thread of its own, as the program at the other end of a
// pipe would: its open waits for a writer. Should no writer ever come, the reader is let go
// when the object goes, so that a failing test ends. POSIX systems only.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path);
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Everything read, once the writer has closed its end.
  std::string Text();
  // Everything a descriptor gives until its end.
  static std::string ReadAll(int fd);

 private:
  std::string path;
  std::future<std::string> text;
};
