/*
 * Implements Socket on Winsock. Listen and Connect first make sure WSAStartup has run, through a
 * function-local static. Sockets are made non-inheritable, and listeners and accepted clients are
 * made non-blocking with ioctlsocket, because Winsock's socket and accept take no such flags.
 * Errors come from WSAGetLastError and become text through ErrorText. Unlike the POSIX version,
 * Wait passes WSAPoll only the handles that are valid and watched, and maps the results back
 * through an index list.
 */
#include "server/Socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>  // winsock2.h brings windows.h, in the order it needs

#include <algorithm>
#include <utility>

namespace {

// Winsock works only between WSAStartup and WSACleanup: once for the program, on first use.
bool WinsockStarted() {
  // The function-local static is built once, on the first call, even with several threads. Its
  // destructor runs WSACleanup at program exit only if startup succeeded.
  struct Session {
    bool started;
    Session() {
      WSADATA data{};
      started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Session() {
      if (started) WSACleanup();
    }
  };
  static const Session session;
  return session.started;
}

std::string ErrorText(int error) {
  char* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer
  // through the buffer argument, hence the cast of &text and the LocalFree below.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length > 0 && text ? std::string(text, length) : "";
  if (text) LocalFree(text);
  // System messages end in a full stop and a line break; trimming them lets the text follow a
  // colon inside a longer message.
  while (!result.empty() &&
         (result.back() == '\n' || result.back() == '\r' || result.back() == '.')) {
    result.pop_back();
  }
  // When the system has no text for the code, the message is "Winsock error N" with the number
  // itself.
  return result.empty() ? "Winsock error " + std::to_string(error) : result;
}

// Parses the same way as the POSIX version; only the length type differs, because Winsock takes an
// int.
bool Address(const std::string& text, uint16_t port, sockaddr_storage* storage, int* length) {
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

SOCKET Of(Socket::Handle handle) { return static_cast<SOCKET>(handle); }

// A new socket that programs started from this one do not inherit.
SOCKET NewSocket(int family) {
  const SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
  // Clearing the inherit flag keeps child processes from holding the socket open after this
  // program closes it.
  if (s != INVALID_SOCKET)
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return s;
}

bool MakeNonBlocking(SOCKET s) {
  u_long yes = 1;
  return ioctlsocket(s, FIONBIO, &yes) == 0;
}

Socket::Io Failure(int error) {
  // WSAEINTR is treated like WSAEWOULDBLOCK, so the caller simply tries again later.
  if (error == WSAEWOULDBLOCK || error == WSAEINTR) return {Socket::Status::WouldBlock, 0};
  return {Socket::Status::Failed, 0};
}

}  // namespace

Socket Socket::Listen(const std::string& address, uint16_t port, std::string* error) {
  sockaddr_storage storage{};
  int length = 0;
  // Checked before any other Winsock call, since none of them work before startup.
  if (!WinsockStarted()) {
    if (error) *error = "cannot start Windows Sockets: " + ErrorText(WSAGetLastError());
    return Socket();
  }
  if (!Address(address, port, &storage, &length)) {
    if (error) *error = "'" + address + "' is not an IP address";
    return Socket();
  }
  Socket listening(static_cast<Handle>(NewSocket(storage.ss_family)));
  // If either step fails, the local Socket's destructor closes whatever was created.
  if (!listening.Valid() || !MakeNonBlocking(Of(listening.handle))) {
    if (error) *error = ErrorText(WSAGetLastError());
    return Socket();
  }
  // Not SO_REUSEADDR: on Windows it would let another program take the port over. A
  // listening port is free again at once after a close there anyway.
  const BOOL yes = TRUE;
  // The result is ignored; bind goes ahead either way.
  setsockopt(Of(listening.handle), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
             reinterpret_cast<const char*>(&yes), sizeof yes);
  if (bind(Of(listening.handle), reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      listen(Of(listening.handle), SOMAXCONN) != 0) {
    if (error) {
      *error = "cannot listen on " + address + " port " + std::to_string(port) + ": " +
               ErrorText(WSAGetLastError());
    }
    return Socket();
  }
  return listening;
}

Socket Socket::Connect(const std::string& address, uint16_t port) {
  sockaddr_storage storage{};
  int length = 0;
  // The socket stays blocking, so connect waits for the handshake.
  if (!WinsockStarted() || !Address(address, port, &storage, &length)) return Socket();
  Socket connection(static_cast<Handle>(NewSocket(storage.ss_family)));
  if (connection.Valid() &&
      connect(Of(connection.handle), reinterpret_cast<sockaddr*>(&storage), length) != 0) {
    connection.Close();
  }
  return connection;
}

bool Socket::Wait(std::vector<Watch>& watches, int timeoutMs) {
  // WSAPoll takes only sockets that are watched for something: the others are left out and
  // found nothing.
  std::vector<WSAPOLLFD> fds;
  std::vector<size_t> of;
  for (size_t i = 0; i < watches.size(); ++i) {
    Watch& watch = watches[i];
    // Cleared up front because entries that are skipped below are never touched again.
    watch.readable = watch.writable = false;
    SHORT events = 0;
    if (watch.read) events |= POLLRDNORM;
    if (watch.write) events |= POLLWRNORM;
    // A handle of kNoHandle, or one watched for nothing, is left out of the poll.
    if (watch.handle == kNoHandle || events == 0) continue;
    fds.push_back({Of(watch.handle), events, 0});
    of.push_back(i);
  }
  // With nothing to poll, Sleep provides the timeout; -1 becomes INFINITE.
  if (fds.empty()) {
    Sleep(timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    return true;
  }
  const int ready = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs);
  // An interruption returns true with every flag still false from the loop above.
  if (ready < 0) return WSAGetLastError() == WSAEINTR;
  for (size_t k = 0; k < fds.size(); ++k) {
    const SHORT revents = fds[k].revents;
    // POLLNVAL is also reported as readable. of[k] maps the k-th polled entry back to its watch:
    // with watches A (unwatched) and B, fds holds only B and of is {1}.
    watches[of[k]].readable = (revents & (POLLRDNORM | POLLHUP | POLLERR | POLLNVAL)) != 0;
    watches[of[k]].writable = (revents & POLLWRNORM) != 0;
  }
  return true;
}

void Socket::Close() {
  if (handle != kNoHandle) closesocket(Of(handle));
  handle = kNoHandle;
}

uint16_t Socket::LocalPort() const {
  sockaddr_storage bound{};
  int length = sizeof bound;
  if (getsockname(Of(handle), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

Socket::Status Socket::Accept(Socket* client, std::string* reason) {
  // accept takes no flags here; inheritance, non-blocking mode and no-delay are set after it.
  const SOCKET s = accept(Of(handle), nullptr, nullptr);
  if (s == INVALID_SOCKET) {
    const int error = WSAGetLastError();
    // WouldBlock returns without filling reason.
    if (error == WSAEWOULDBLOCK) return Status::WouldBlock;
    if (reason) *reason = ErrorText(error);
    // Only WSAEMFILE and WSAENOBUFS count as NoResources; every other error is Failed.
    return error == WSAEMFILE || error == WSAENOBUFS ? Status::NoResources : Status::Failed;
  }
  // Wrapped at once so that every early return below closes the accepted socket.
  Socket accepted(static_cast<Handle>(s));
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  if (!MakeNonBlocking(s)) {
    if (reason) *reason = ErrorText(WSAGetLastError());
    return Status::Failed;
  }
  const BOOL yes = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
  *client = std::move(accepted);
  return Status::Done;
}

Socket::Io Socket::Receive(char* buffer, size_t size) {
  // The length is capped at 1 << 30 to fit recv's int, so a larger buffer is filled by at most 1
  // GiB per call.
  const int n = recv(Of(handle), buffer, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
  if (n == 0) return {Status::Closed, 0};
  if (n < 0) return Failure(WSAGetLastError());
  return {Status::Done, static_cast<size_t>(n)};
}

Socket::Io Socket::Send(const char* data, size_t size) {
  // The same cap as Receive; the count returned tells the caller how much is left to send.
  const int n = send(Of(handle), data, static_cast<int>(std::min<size_t>(size, 1 << 30)), 0);
  if (n < 0) return Failure(WSAGetLastError());
  return {Status::Done, static_cast<size_t>(n)};
}
