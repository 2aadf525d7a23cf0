#include "tests/cli/CliProcess.h"

#include <windows.h>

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
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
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

}  // namespace

struct CliProcess::Platform {
  PROCESS_INFORMATION process{};
};

std::string CliProcess::Program() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return (std::filesystem::path(path).parent_path() / "vorlix4x20-cli.exe").string();
}

CliProcess::CliProcess(const std::vector<std::string>& arguments, const std::string& outFile,
                       const std::string& errFile, bool apart)
    : platform(std::make_unique<Platform>()) {
  OwnConsole();
  const std::string program = Program();
  std::string commandLine = Quoted(program);
  for (const std::string& argument : arguments) commandLine += " " + Quoted(argument);
  const HANDLE out = OutputFile(outFile);
  const HANDLE err = OutputFile(errFile);
  const HANDLE in = NullInput();
  // As a console passes what the user typed: UTF-16, which the program reads back as UTF-8.
  std::wstring wideProgram = Wide(program);
  std::wstring wideCommandLine = Wide(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE ||
      !CreateProcessW(wideProgram.c_str(), wideCommandLine.data(), nullptr, nullptr, TRUE,
                      apart ? CREATE_NEW_PROCESS_GROUP : 0, nullptr, nullptr, &startup,
                      &platform->process)) {
    platform->process = PROCESS_INFORMATION{};
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
}

CliProcess::~CliProcess() {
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

bool CliProcess::Started() const { return platform->process.hProcess != nullptr; }

void CliProcess::Interrupt() {
  if (Started() && !ended) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

void CliProcess::Terminate() { Interrupt(); }

int CliProcess::Wait() {
  if (!Started() || ended) return status;
  WaitForSingleObject(platform->process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(platform->process.hProcess, &code);
  status = static_cast<int>(code);
  ended = true;
  return status;
}
