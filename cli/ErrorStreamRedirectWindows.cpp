/*
 * Windows runtime descriptor helpers; _dup2 returns zero on success, so Replace compares with zero
 * instead of testing for non-negative.
 */
#include "cli/ErrorStreamRedirect.h"

#include <io.h>

int ErrorStreamRedirect::Descriptor(FILE* stream) { return _fileno(stream); }
int ErrorStreamRedirect::Duplicate(int fd) { return _dup(fd); }
bool ErrorStreamRedirect::Replace(int fd, int with) { return _dup2(with, fd) == 0; }
FILE* ErrorStreamRedirect::Stream(int fd) { return _fdopen(fd, "w"); }
void ErrorStreamRedirect::Close(int fd) { _close(fd); }
