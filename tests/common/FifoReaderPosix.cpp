#include "tests/common/FifoReader.h"

#include <fcntl.h>
#include <unistd.h>

FifoReader::FifoReader(const std::string& path)
    : path(path), text(std::async(std::launch::async, [path] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::string("(cannot open ") + path + ")";
        std::string all = ReadAll(fd);
        ::close(fd);
        return all;
      })) {}

FifoReader::~FifoReader() {
  if (!text.valid()) return;
  // A writer that opens and closes at once: the reader's open returns and it sees the end.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}

std::string FifoReader::Text() { return text.get(); }

std::string FifoReader::ReadAll(int fd) {
  std::string all;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    all.append(buffer, static_cast<size_t>(n));
  return all;
}
