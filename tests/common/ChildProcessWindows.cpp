#include "tests/common/ChildProcess.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>

namespace {

// A console of the test's own, shared with the programs it starts: the Ctrl-C event goes to
// a console's programs, and the one the test may have been given cannot send it. The test
// itself lets the event pass.
BOOL WINAPI LetPass(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

void OwnConsole() {
  static const bool made = [] {
    FreeConsole();
    const bool allocated = AllocConsole() != 0;
    SetConsoleCtrlHandler(LetPass, TRUE);
    return allocated;
  }();
  (void)made;
}

std::wstring Wide(const std::string& text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// One argument as the C library of the started program splits its command line.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

HANDLE OutputFile(const std::string& name) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Shared for delete: a test renames the files while the program still writes them.
  return CreateFileA(name.c_str(), GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The null device, for standard input: the program finds no one to ask, as in a script.
HANDLE NullInput() {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The test's own environment less the named variables (names are not case-sensitive on
// Windows), as CreateProcessW takes it; empty: the test's own, unchanged.
std::wstring EnvironmentWithout(const std::vector<std::string>& without) {
  if (without.empty()) return {};
  auto same = [](const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
  };
  std::wstring block;
  wchar_t* all = GetEnvironmentStringsW();
  for (const wchar_t* entry = all; *entry; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    // Names such as "=C:" (a drive's current folder) start with '='.
    const std::wstring name = text.substr(0, text.find(L'=', 1));
    if (std::none_of(without.begin(), without.end(),
                     [&](const std::string& dropped) { return same(name, Wide(dropped)); })) {
      block += text;
      block += L'\0';
    }
  }
  FreeEnvironmentStringsW(all);
  block += L'\0';
  return block;
}

}  // namespace

struct ChildProcess::Platform {
  PROCESS_INFORMATION process{};
};

std::string ChildProcess::Beside(const std::string& name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return (std::filesystem::path(path).parent_path() / (name + ".exe")).string();
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const Setup& setup)
    : platform(std::make_unique<Platform>()) {
  OwnConsole();
  std::string commandLine = Quoted(program);
  for (const std::string& argument : arguments) commandLine += " " + Quoted(argument);
  const HANDLE out = OutputFile(setup.outFile);
  const HANDLE err = OutputFile(setup.errFile);
  const HANDLE in = NullInput();
  // As a console passes what the user typed: UTF-16, which the program reads back as UTF-8.
  std::wstring wideProgram = Wide(program);
  std::wstring wideCommandLine = Wide(commandLine);
  std::wstring environment = EnvironmentWithout(setup.without);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE ||
      !CreateProcessW(wideProgram.c_str(), wideCommandLine.data(), nullptr, nullptr, TRUE,
                      (setup.apart ? CREATE_NEW_PROCESS_GROUP : 0) | CREATE_UNICODE_ENVIRONMENT,
                      environment.empty() ? nullptr : environment.data(), nullptr, &startup,
                      &platform->process)) {
    platform->process = PROCESS_INFORMATION{};
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
}

ChildProcess::~ChildProcess() {
  if (Started() && !ended) {
    Terminate();
    if (WaitForSingleObject(platform->process.hProcess, 20000) != WAIT_OBJECT_0) {
      TerminateProcess(platform->process.hProcess, 1);
    }
    Wait();
  }
  if (platform->process.hProcess) CloseHandle(platform->process.hProcess);
  if (platform->process.hThread) CloseHandle(platform->process.hThread);
}

bool ChildProcess::Started() const { return platform->process.hProcess != nullptr; }

void ChildProcess::Interrupt() {
  if (Started() && !ended) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

void ChildProcess::Terminate() { Interrupt(); }

void ChildProcess::Kill() {
  if (Started() && !ended) TerminateProcess(platform->process.hProcess, 1);
}

long ChildProcess::Id() const { return static_cast<long>(platform->process.dwProcessId); }

bool ChildProcess::Ended() {
  if (!Started() || ended) return true;
  if (WaitForSingleObject(platform->process.hProcess, 0) != WAIT_OBJECT_0) return false;
  Wait();
  return true;
}

int ChildProcess::Wait() {
  if (!Started() || ended) return status;
  WaitForSingleObject(platform->process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(platform->process.hProcess, &code);
  status = static_cast<int>(code);
  ended = true;
  return status;
}
