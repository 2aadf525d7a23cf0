#include "server/ServerLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support/Trace.h"

ServerLoop::ServerLoop(DisplayServer& server, Clock& clock)
    : server(server), clock(clock), wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ServerLoop::~ServerLoop() {
  for (Connection& connection : connections) close(connection.fd);
  if (listenFd >= 0) close(listenFd);
  if (wakeFd >= 0) close(wakeFd);
}

bool ServerLoop::Listen(const std::string& address, uint16_t wantedPort, std::string* error) {
  const bool v6 = address.find(':') != std::string::npos;
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(wantedPort);
    if (inet_pton(AF_INET6, address.c_str(), &a->sin6_addr) != 1) {
      if (error) *error = "'" + address + "' is not an IP address";
      return false;
    }
    length = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&storage);
    a->sin_family = AF_INET;
    a->sin_port = htons(wantedPort);
    if (inet_pton(AF_INET, address.c_str(), &a->sin_addr) != 1) {
      if (error) *error = "'" + address + "' is not an IP address";
      return false;
    }
    length = sizeof *a;
  }
  const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  const int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(fd, SOMAXCONN) != 0) {
    if (error) *error = "cannot listen on " + address + " port " + std::to_string(wantedPort) + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  listenFd = fd;
  return true;
}

void ServerLoop::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex);
    stopRequested = true;
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
}

void ServerLoop::PostKey(const std::string& name) {
  {
    std::lock_guard<std::mutex> guard(mutex);
    keys.push_back(name);
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
}

size_t ServerLoop::Connections() const {
  std::lock_guard<std::mutex> guard(mutex);
  return connectionCount;
}

void ServerLoop::Accept() {
  for (;;) {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    const int error = fd < 0 ? errno : 0;
    if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
      // The waiting client stays queued and the listening socket stays readable: polling it
      // now would spin. Try again when a client leaves or after a pause.
      acceptResumes = clock.Now() + kAcceptPause;
      if (!toldAcceptPaused) {
        Trace(kTraceFaults, "server: cannot accept new clients (%s); they wait until a client leaves\n",
              std::strerror(error));
        toldAcceptPaused = true;
      }
      return;
    }
    if (fd < 0) {
      // EAGAIN (with a descriptor to spare: the shortage, if any, is over), or a connection
      // that died before we took it.
      if (error == EAGAIN || error == EWOULDBLOCK) toldAcceptPaused = false;
      return;
    }
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &yes, sizeof yes);
    connections.push_back(Connection{fd, &server.AddClient()});
    Trace(1, "server: client %d connected\n", connections.back().session->Number());
  }
}

bool ServerLoop::ReadFrom(Connection& connection) {
  char buffer[kReadChunk];
  for (int turn = 0; turn < kReadsPerTurn; ++turn) {
    const ssize_t n = read(connection.fd, buffer, sizeof buffer);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    connection.session->Receive(buffer, static_cast<size_t>(n));
    if (connection.session->Finished()) return false;
    if (connection.session->Output().size() > kOutputPause) break;
  }
  return true;
}

bool ServerLoop::WriteTo(Connection& connection) {
  std::string& output = connection.session->Output();
  while (!output.empty()) {
    const ssize_t n = send(connection.fd, output.data(), output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
      return false;
    }
    output.erase(0, static_cast<size_t>(n));
  }
  return output.size() <= kOutputLimit;
}

void ServerLoop::Drop(Connection& connection) {
  Trace(1, "server: client %d gone\n", connection.session->Number());
  WriteTo(connection);  // whatever answers are still due, as far as the socket takes them
  close(connection.fd);
  acceptResumes = Clock::Duration::min();  // a descriptor is free again
  server.RemoveClient(*connection.session);
  connection.fd = -1;
}

void ServerLoop::RunKeys() {
  std::vector<std::string> pending;
  {
    std::lock_guard<std::mutex> guard(mutex);
    pending.swap(keys);
  }
  for (const std::string& key : pending) server.OnKey(key);
}

void ServerLoop::Run() {
  Clock::Duration nextFrame = clock.Now();
  DisplayState shown;
  bool anyShown = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(mutex);
      if (stopRequested) break;
      connectionCount = connections.size();
    }
    std::vector<pollfd> fds;
    fds.push_back({wakeFd, POLLIN, 0});
    fds.push_back({listenFd, static_cast<short>(clock.Now() >= acceptResumes ? POLLIN : 0), 0});
    fds.push_back({stopFd, POLLIN, 0});
    for (const Connection& connection : connections) {
      short events = 0;
      if (connection.session->Output().size() <= kOutputPause) events |= POLLIN;
      if (!connection.session->Output().empty()) events |= POLLOUT;
      fds.push_back({connection.fd, events, 0});
    }
    const Clock::Duration wait = std::clamp(nextFrame - clock.Now(), Clock::Duration{0}, DisplayServer::kFrameInterval);
    const int ready = poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] ssize_t n = read(wakeFd, &count, sizeof count);
    }
    if (stopFd >= 0 && (fds[2].revents & POLLIN)) break;
    if (fds[1].revents & POLLIN) Accept();
    for (size_t i = 0; i + 3 < fds.size() && i < connections.size(); ++i) {
      Connection& connection = connections[i];
      const short revents = fds[i + 3].revents;
      bool alive = true;
      if (revents & (POLLIN | POLLHUP | POLLERR)) alive = ReadFrom(connection);
      if (alive && !connection.session->Output().empty()) alive = WriteTo(connection);
      if (!alive) Drop(connection);
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
    RunKeys();
    const Clock::Duration now = clock.Now();
    if (now >= nextFrame) {
      const DisplayState& state = server.Frame(now);
      if (frameSink && (!anyShown || !(state == shown))) {
        frameSink(state);
        shown = state;
        anyShown = true;
      }
      nextFrame = std::max(nextFrame + DisplayServer::kFrameInterval, now - DisplayServer::kFrameInterval);
    }
    // Answers to keys and listen/ignore lines go out in the same turn.
    for (Connection& connection : connections) {
      if (!connection.session->Output().empty() && !WriteTo(connection)) Drop(connection);
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
  }
  // A last frame, so that what the clients set just before the stop reaches the module.
  const DisplayState& last = server.Frame(std::max(clock.Now(), nextFrame - DisplayServer::kFrameInterval));
  if (frameSink && (!anyShown || !(last == shown))) frameSink(last);
}
