// The server's loop where the system's limits show (the listen backlog, running out of
// descriptors) and the service manager's socket: POSIX systems only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "server/ReadinessNotifier.h"
#include "tests/common/TempDir.h"
#include "tests/server/ServerHarness.h"

namespace {

const char* const kConnect =
    "connect LCDproc 0.5.9 protocol 0.4 lcd wid 20 hgt 4 cellwid 5 cellhgt 8";

// Starts `count` connects without waiting for any; the sockets are the caller's to close.
std::vector<int> ConnectAll(uint16_t port, int count) {
  std::vector<int> fds;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < count; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fds.push_back(fd);
  }
  return fds;
}

TEST(ServerLoop, ABurstOfConnectsIsQueuedWholeBeforeTheLoopTakesAny) {
  DisplayServer server;
  ServerLoop loop(server);
  std::string error;
  ASSERT_TRUE(loop.Listen("127.0.0.1", 0, &error)) << error;
  // The loop does not run: every handshake the kernel completes waits in the backlog, and a
  // connect beyond it would wait for a retransmit a second later.
  const std::vector<int> fds = ConnectAll(loop.Port(), 100);
  int completed = 0;
  for (int fd : fds) {
    pollfd p{fd, POLLOUT, 0};
    int soError = 0;
    socklen_t length = sizeof soError;
    if (poll(&p, 1, 200) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 &&
        soError == 0) {
      ++completed;
    }
  }
  for (int fd : fds) close(fd);
  EXPECT_EQ(completed, 100);
}

// CPU time the process has used so far, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

TEST(ServerLoop,
     OutOfDescriptorsNewClientsWaitWithoutTheServerSpinningAndAreServedWhenOthersLeave) {
  TempDir dir;
  const std::string log = dir.File("server.log");
  int portPipe[2];
  ASSERT_EQ(pipe(portPipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The server alone in a process with few descriptors.
    close(portPipe[0]);
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(logFd, 2);
    close(logFd);
    const rlimit limit{32, 32};
    setrlimit(RLIMIT_NOFILE, &limit);
    DisplayServer server;
    ServerLoop loop(server);
    std::string error;
    uint16_t port = 0;
    if (loop.Listen("127.0.0.1", 0, &error)) port = loop.Port();
    [[maybe_unused]] ssize_t n = write(portPipe[1], &port, sizeof port);
    close(portPipe[1]);
    if (port) loop.Run();
    _exit(0);
  }
  close(portPipe[1]);
  uint16_t port = 0;
  ASSERT_EQ(read(portPipe[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  close(portPipe[0]);
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{child};
  ASSERT_NE(port, 0);

  const long ticksBefore = CpuTicks(child);
  // Clients until one is not answered, and two more after it.
  std::vector<std::unique_ptr<TestClient>> served, waiting;
  while (waiting.size() < 3 && served.size() < 64) {
    auto client = std::make_unique<TestClient>(port);
    client->Send("hello\n");
    if (waiting.empty() && client->Line(std::chrono::milliseconds(500)) == kConnect) {
      served.push_back(std::move(client));
    } else {
      waiting.push_back(std::move(client));
    }
  }
  ASSERT_EQ(waiting.size(), 3u) << "the descriptor limit was never reached";
  // Half a second out of descriptors, at most a tenth of it on the CPU.
  const long ticks = CpuTicks(child) - ticksBefore;
  EXPECT_LE(ticks * 1000 / sysconf(_SC_CLK_TCK), 100)
      << "ms of CPU for " << served.size() << " clients";

  served.resize(served.size() - 3);
  for (auto& client : waiting) EXPECT_EQ(client->Line(), kConnect);
  for (auto& client : served) EXPECT_EQ(client->Ask("noop"), "noop complete");
  std::ifstream logFile(log);
  std::string text((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  int told = 0;
  for (size_t at = text.find("cannot accept new clients"); at != std::string::npos;
       at = text.find("cannot accept new clients", at + 1)) {
    ++told;
  }
  EXPECT_EQ(told, 1) << text;
}

}  // namespace

namespace {

TEST(Readiness, TheServiceManagerHearsReadyOnItsSocket) {
  const std::string path = "/tmp/vorlix-notify-" + std::to_string(getpid());
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  unlink(path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_TRUE(ReadinessNotifier::Notify("READY=1", path.c_str()));
  char buffer[64] = {};
  EXPECT_EQ(recv(fd, buffer, sizeof buffer - 1, MSG_DONTWAIT), 7);
  EXPECT_STREQ(buffer, "READY=1");
  EXPECT_TRUE(ReadinessNotifier::Notify("READY=1", nullptr))
      << "not started by systemd: nothing to tell";
  EXPECT_FALSE(ReadinessNotifier::Notify("READY=1", "/nonexistent/socket"));
  close(fd);
  unlink(path.c_str());
}

}  // namespace
