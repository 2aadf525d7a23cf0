/*
 * Sends the message as one datagram to the named Unix socket, opening and closing a socket for
 * each call.
 */
#include "server/ReadinessNotifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

bool ReadinessNotifier::Notify(const std::string& message, const char* socketPath) {
  // No socket named: nothing to tell, which counts as success.
  if (!socketPath || !*socketPath) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t length = std::strlen(socketPath);
  if (length >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socketPath, length);
  // A leading '@' becomes a NUL byte to select the abstract namespace.
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';  // an abstract socket
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The address length counts only the path bytes, so an abstract name is not padded with zeros.
  const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  const ssize_t sent = sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&address), size);
  close(fd);
  // Success needs the whole message sent; MSG_NOSIGNAL turns a broken peer into an error return
  // instead of a signal.
  return sent == static_cast<ssize_t>(message.size());
}
