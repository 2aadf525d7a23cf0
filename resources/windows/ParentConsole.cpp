// The window is a Windows GUI program, so that started from the Start menu or Explorer it
// opens no console beside it. Started from a console, it still writes its help, version and
// errors there, as on Linux: it joins the console it was started from for each standard
// stream that goes nowhere else (a stream sent to a pipe or a file stays there). A console
// does not wait for a GUI program, so what it writes can follow the next prompt.
#include <windows.h>

#include <cstdio>

namespace {

bool GoesSomewhere(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Joins before main, so that even the first line (the help, the version) reaches the console.
class ParentConsole {
 public:
  ParentConsole() {
    const bool output = GoesSomewhere(STD_OUTPUT_HANDLE);
    const bool errors = GoesSomewhere(STD_ERROR_HANDLE);
    if ((output && errors) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!output) std::freopen("CONOUT$", "w", stdout);
    if (!errors) std::freopen("CONOUT$", "w", stderr);
  }
};

const ParentConsole kParentConsole;

}  // namespace
