#include "support/Terminal.h"

#include <io.h>
#include <windows.h>

namespace {

// The console behind a stream, or null. The C library's _isatty is not enough: it holds
// for every character device, the null device too.
HANDLE ConsoleOf(FILE* stream) {
  const int fd = stream ? _fileno(stream) : -1;
  if (fd < 0 || !_isatty(fd)) return nullptr;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

}  // namespace

bool Terminal::Is(FILE* stream) { return ConsoleOf(stream) != nullptr; }

size_t Terminal::Width(FILE* stream, size_t fallback) {
  const HANDLE console = ConsoleOf(stream);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!console || !GetConsoleScreenBufferInfo(console, &info)) return fallback;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<size_t>(columns) : fallback;
}

bool Terminal::EnableEscapes(FILE* stream) {
  const HANDLE console = ConsoleOf(stream);
  DWORD mode = 0;
  if (!console || !GetConsoleMode(console, &mode)) return false;
  // Consoles before Windows 10 refuse the mode; they get plain lines.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}
