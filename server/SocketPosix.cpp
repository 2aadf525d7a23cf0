/*
 * Implements Socket with POSIX sockets and poll. Listen and Connect parse a numeric address
 * through Address and create a close-on-exec socket, which Listen also makes non-blocking. On any
 * failure they return an invalid Socket, and the local object's destructor closes what was opened.
 * Wait maps each Watch onto one pollfd in the same order. Receive and Send turn errno into a
 * Status through Failure.
 */
#include "server/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The address in figures, or false.
bool Address(const std::string& text, uint16_t port, sockaddr_storage* storage, socklen_t* length) {
  *storage = sockaddr_storage{};
  if (text.find(':') != std::string::npos) {
    auto* a = reinterpret_cast<sockaddr_in6*>(storage);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(port);
    *length = sizeof *a;
    return inet_pton(AF_INET6, text.c_str(), &a->sin6_addr) == 1;
  }
  auto* a = reinterpret_cast<sockaddr_in*>(storage);
  a->sin_family = AF_INET;
  a->sin_port = htons(port);
  *length = sizeof *a;
  return inet_pton(AF_INET, text.c_str(), &a->sin_addr) == 1;
}

Socket::Io Failure(int error) {
  // An interrupted call counts as WouldBlock, so the caller tries again after the next Wait
  // instead of dropping the connection.
  if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) {
    return {Socket::Status::WouldBlock, 0};
  }
  return {Socket::Status::Failed, 0};
}

}  // namespace

Socket Socket::Listen(const std::string& address, uint16_t port, std::string* error) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (!Address(address, port, &storage, &length)) {
    if (error) *error = "'" + address + "' is not an IP address";
    return Socket();
  }
  // socket() returns -1 on failure, which equals kNoHandle, so Valid reports it.
  Socket listening(socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listening.Valid()) {
    if (error) *error = std::strerror(errno);
    return Socket();
  }
  const int yes = 1;
  // Lets a restarted server bind the port while old connections still linger; its result is
  // ignored.
  setsockopt(static_cast<int>(listening.handle), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (bind(static_cast<int>(listening.handle), reinterpret_cast<sockaddr*>(&storage), length) !=
          0 ||
      listen(static_cast<int>(listening.handle), SOMAXCONN) != 0) {
    if (error) {
      *error = "cannot listen on " + address + " port " + std::to_string(port) + ": " +
               std::strerror(errno);
    }
    return Socket();
  }
  return listening;
}

Socket Socket::Connect(const std::string& address, uint16_t port) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (!Address(address, port, &storage, &length)) return Socket();
  // Without SOCK_NONBLOCK this socket blocks, so connect returns only once the handshake is done
  // or has failed.
  Socket connection(socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (connection.Valid() && connect(static_cast<int>(connection.handle),
                                    reinterpret_cast<sockaddr*>(&storage), length) != 0) {
    connection.Close();
  }
  return connection;
}

bool Socket::Wait(std::vector<Watch>& watches, int timeoutMs) {
  std::vector<pollfd> fds;
  fds.reserve(watches.size());
  for (const Watch& watch : watches) {
    short events = 0;
    if (watch.read) events |= POLLIN;
    if (watch.write) events |= POLLOUT;
    fds.push_back({static_cast<int>(watch.handle), events, 0});
  }
  const int ready = poll(fds.data(), fds.size(), timeoutMs);
  for (size_t i = 0; i < watches.size(); ++i) {
    // When poll fails or times out, revents are not read and both flags end up false.
    const short revents = ready > 0 ? fds[i].revents : 0;
    watches[i].readable = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    watches[i].writable = (revents & POLLOUT) != 0;
  }
  // errno is only consulted when poll returned -1; EINTR then counts as success with nothing
  // ready.
  return ready >= 0 || errno == EINTR;
}

void Socket::Close() {
  if (handle != kNoHandle) close(static_cast<int>(handle));
  handle = kNoHandle;
}

uint16_t Socket::LocalPort() const {
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (getsockname(static_cast<int>(handle), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return 0;
  }
  // Reads the port from whichever family getsockname reports, so after Listen with port 0 this
  // gives the port actually chosen; 0 on error.
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

Socket::Status Socket::Accept(Socket* client, std::string* reason) {
  const int fd = accept4(static_cast<int>(handle), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (reason) *reason = std::strerror(error);
    // Running out of descriptors or memory is reported as NoResources rather than Failed.
    if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
      return Status::NoResources;
    }
    // Or a connection that died before it was taken.
    return error == EAGAIN || error == EWOULDBLOCK ? Status::WouldBlock : Status::Failed;
  }
  const int yes = 1;
  // Turns off the Nagle delay so small writes go out at once; the result is ignored.
  setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &yes, sizeof yes);
  *client = Socket(fd);
  return Status::Done;
}

Socket::Io Socket::Receive(char* buffer, size_t size) {
  const ssize_t n = read(static_cast<int>(handle), buffer, size);
  // A read of 0 bytes is the peer's orderly shutdown.
  if (n == 0) return {Status::Closed, 0};
  if (n < 0) return Failure(errno);
  return {Status::Done, static_cast<size_t>(n)};
}

Socket::Io Socket::Send(const char* data, size_t size) {
  // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of SIGPIPE. The count may be below size,
  // and the caller sends the rest later.
  const ssize_t n = send(static_cast<int>(handle), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0) return Failure(errno);
  return {Status::Done, static_cast<size_t>(n)};
}
