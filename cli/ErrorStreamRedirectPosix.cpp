/*
 * POSIX descriptor helpers built on fileno, dup, dup2 and fdopen; dup2 returns the new descriptor,
 * so success is any non-negative result.
 */
#include "cli/ErrorStreamRedirect.h"

#include <unistd.h>

int ErrorStreamRedirect::Descriptor(FILE* stream) { return fileno(stream); }
int ErrorStreamRedirect::Duplicate(int fd) { return dup(fd); }
bool ErrorStreamRedirect::Replace(int fd, int with) { return dup2(with, fd) >= 0; }
FILE* ErrorStreamRedirect::Stream(int fd) { return fdopen(fd, "w"); }
void ErrorStreamRedirect::Close(int fd) { close(fd); }
