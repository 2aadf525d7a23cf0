#include "cli/Console.h"

#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The streams are the program's standard output and error: few, and shared by every copy
// of a Console, so the record is the program's too.
std::mutex noteMutex;
std::vector<std::pair<FILE*, int>> notes;

}  // namespace

int Console::WriteError(FILE* stream) {
  std::lock_guard<std::mutex> guard(noteMutex);
  for (const auto& [noted, error] : notes) {
    if (noted == stream) return error;
  }
  return 0;
}

void Console::Write(FILE* stream, const std::string& text) {
  bool failed = std::fputs(text.c_str(), stream) == EOF;
  if (text.empty() || text.back() != '\n') failed = std::fputc('\n', stream) == EOF || failed;
  failed = std::fflush(stream) != 0 || failed;
  if (!failed) return;
  const int error = errno != 0 ? errno : EIO;
  std::lock_guard<std::mutex> guard(noteMutex);
  for (const auto& note : notes) {
    if (note.first == stream) return;
  }
  notes.emplace_back(stream, error);
}
