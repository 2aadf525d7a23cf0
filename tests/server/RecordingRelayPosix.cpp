/*
 * Relays one loopback client to the server port with POSIX sockets on one thread. The constructor
 * binds a listener to a port the system picks, then starts Run, which accepts a single client,
 * connects it onward and copies bytes both ways, appending each side's bytes to its record under
 * the mutex. The destructor sets stop, which Run checks at least every 50 ms, and joins before
 * closing the listener. FromClient and FromServer return copies taken under the same mutex, so a
 * test may read them while the relay runs.
 */
#include "tests/server/RecordingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

// Binding port 0 lets the system choose a free port; if bind, listen or getsockname fails, port
// stays 0, yet the thread still starts.
RecordingRelay::RecordingRelay(uint16_t serverPort) : serverPort(serverPort) {
  listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      listen(listenFd, 1) == 0 &&
      getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  thread = std::thread([this] { Run(); });
}

// Joining before close keeps Run from polling a closed listener.
RecordingRelay::~RecordingRelay() {
  stop = true;
  thread.join();
  close(listenFd);
}

std::string RecordingRelay::FromClient() const {
  std::lock_guard<std::mutex> guard(mutex);
  return fromClient;
}

std::string RecordingRelay::FromServer() const {
  std::lock_guard<std::mutex> guard(mutex);
  return fromServer;
}

void RecordingRelay::Run() {
  int client = -1;
  while (!stop && client < 0) {
    pollfd p{listenFd, POLLIN, 0};
    if (poll(&p, 1, 50) == 1) client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  }
  if (client < 0) return;
  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(serverPort);
  // If the server refuses, stop skips the relay loop and both sockets are closed at once.
  if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    stop = true;
  // Each side's bytes go to the other and into its record, until either side closes.
  struct Side {
    int from, to;
    std::string* record;
  } sides[2] = {{client, server, &fromClient}, {server, client, &fromServer}};
  while (!stop) {
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (poll(fds, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Hang-up and error count as readable so the read returns 0 or -1 and ends the relay.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(sides[i].from, buffer, sizeof buffer);
      if (n <= 0) {
        stop = true;
        break;
      }
      {
        std::lock_guard<std::mutex> guard(mutex);
        sides[i].record->append(buffer, static_cast<size_t>(n));
      }
      // Sends repeat until all n bytes are gone, since send may take fewer; MSG_NOSIGNAL turns a
      // closed peer into an error instead of SIGPIPE.
      for (ssize_t done = 0; done < n;) {
        const ssize_t sent =
            send(sides[i].to, buffer + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
        if (sent <= 0) {
          stop = true;
          break;
        }
        done += sent;
      }
    }
  }
  close(client);
  close(server);
}
