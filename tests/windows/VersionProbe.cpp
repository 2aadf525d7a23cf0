// Prints a program's version information and icon count as Windows reads them (the calls
// Explorer's properties and the Start menu use), one "name: value" a line, for
// resources.sh to compare with the project's. Exit status 1 when the program has none.
// Usage: VersionProbe PROGRAM.exe
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// A string of the first translation the file lists.
std::string Text(const std::vector<char>& info, const std::wstring& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\" + block + L"\\" + name;
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return "(none)";
  return Utf8(static_cast<const wchar_t*>(value));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("Usage: VersionProbe PROGRAM.exe\n", stderr);
    return 2;
  }
  const wchar_t* file = argv[1];
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoW(file, 0, size, info.data())) {
    std::fprintf(stderr, "no version information in %s\n", Utf8(file).c_str());
    return 1;
  }
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation)) {
    std::fputs("no translation in the version information\n", stderr);
    return 1;
  }
  wchar_t block[9];
  std::swprintf(block, 9, L"%04x%04x", translations[0].language, translations[0].codePage);
  VS_FIXEDFILEINFO* fixed = nullptr;
  if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof(*fixed)) {
    std::fputs("no fixed version information\n", stderr);
    return 1;
  }
  std::printf("product: %s\n", Text(info, block, L"ProductName").c_str());
  std::printf("product version: %s\n", Text(info, block, L"ProductVersion").c_str());
  std::printf("description: %s\n", Text(info, block, L"FileDescription").c_str());
  std::printf("file version: %s\n", Text(info, block, L"FileVersion").c_str());
  std::printf("original name: %s\n", Text(info, block, L"OriginalFilename").c_str());
  std::printf("fixed version: %u.%u.%u.%u\n", unsigned{HIWORD(fixed->dwFileVersionMS)},
              unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)},
              unsigned{LOWORD(fixed->dwFileVersionLS)});
  // The number of icons in the file, as the shell counts them for its views.
  std::printf("icons: %u\n", ExtractIconExW(file, -1, nullptr, nullptr, 0));
  return 0;
}
