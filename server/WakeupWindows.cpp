#include "server/Wakeup.h"

#include <winsock2.h>
#include <ws2tcpip.h>

// Winsock waits on sockets only: a datagram socket on the loopback that sends to itself.
Wakeup::Wakeup() {
  WSADATA data{};
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  u_long yes = 1;
  if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ioctlsocket(s, FIONBIO, &yes) != 0) {
    if (s != INVALID_SOCKET) closesocket(s);
    WSACleanup();
    return;
  }
  handle = static_cast<Socket::Handle>(s);
}

Wakeup::~Wakeup() {
  if (handle == Socket::kNoHandle) return;
  closesocket(static_cast<SOCKET>(handle));
  WSACleanup();
}

// When the socket's buffer is full it is readable already: a datagram lost then is no loss.
void Wakeup::Wake() {
  const char one = 1;
  send(static_cast<SOCKET>(handle), &one, 1, 0);
}

void Wakeup::Clear() {
  char buffer[64];
  while (recv(static_cast<SOCKET>(handle), buffer, sizeof buffer, 0) > 0) {
  }
}
