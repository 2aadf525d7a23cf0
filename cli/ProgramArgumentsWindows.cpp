/*
 * Reads the arguments from the UTF-16 command line and converts each one to UTF-8. It falls back
 * to argv when the line cannot be parsed.
 */
#include "cli/ProgramArguments.h"

#include <windows.h>
#include <shellapi.h>

namespace {
std::string Utf8Of(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The size includes the terminating null, so 1 means an empty string.
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  // Drops the null written by the conversion.
  out.resize(static_cast<size_t>(size - 1));
  return out;
}
}  // namespace

std::vector<std::string> ProgramArguments::Of(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  // Index 0 is the program name and is skipped, as in argv.
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
  ::LocalFree(wide);
  return arguments;
}
