/*
 * Uses an eventfd as the wakeup handle. Wake adds one to its counter and Clear reads the counter
 * back to zero, so the handle stays readable from a Wake until the next Clear. Both calls are
 * non-blocking and ignore their results.
 */
#include "server/Wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

Wakeup::Wakeup() : handle(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Wakeup::~Wakeup() {
  if (handle >= 0) close(static_cast<int>(handle));
}

void Wakeup::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(static_cast<int>(handle), &one, sizeof one);
}

void Wakeup::Clear() {
  uint64_t count = 0;
  [[maybe_unused]] ssize_t n = read(static_cast<int>(handle), &count, sizeof count);
}
