/*
 * Moves hand the handle over and leave kNoHandle behind, so exactly one object closes it.
 */
#include "server/Socket.h"

#include <utility>

Socket::~Socket() { Close(); }

Socket::Socket(Socket&& other) noexcept : handle(std::exchange(other.handle, kNoHandle)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    Close();
    handle = std::exchange(other.handle, kNoHandle);
  }
  return *this;
}
