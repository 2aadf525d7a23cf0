#pragma once

#include <cstdio>

// Sends what the program writes to standard error (the trace, from any thread) into a file
// while it lives, and keeps where standard error went before as a stream of its own, for
// the program's own messages. Puts standard error back when it goes.
class ErrorStreamRedirect {
 public:
  ErrorStreamRedirect() = default;
  ~ErrorStreamRedirect();
  ErrorStreamRedirect(const ErrorStreamRedirect&) = delete;
  ErrorStreamRedirect& operator=(const ErrorStreamRedirect&) = delete;

  // From now on standard error writes into file, which the caller may close. False, with
  // nothing changed, when that cannot be done.
  bool To(FILE* file);
  // Where standard error went before To; null until then.
  FILE* Previous() const { return previous; }

 private:
  // The C library's descriptor calls, named differently on each system.
  static int Descriptor(FILE* stream);
  static int Duplicate(int fd);
  static bool Replace(int fd, int with);
  static FILE* Stream(int fd);
  static void Close(int fd);

  int savedFd = -1;
  FILE* previous = nullptr;
};
