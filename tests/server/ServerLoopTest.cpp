// The server over its sockets: clients that misbehave never disturb the others, and the
// module may come and go.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/un.h>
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

const char* const kConnect = "connect LCDproc 0.5.9 protocol 0.4 lcd wid 20 hgt 4 cellwid 5 cellhgt 8";

TEST(ServerLoop, MisbehavingClientsLeaveTheOthersServed) {
  ServerHarness harness;
  TestClient good(harness.Port());
  ASSERT_EQ(good.Ask("hello"), kConnect);
  ASSERT_EQ(good.Ask("screen_add s"), "success");
  ASSERT_EQ(good.Ask("widget_add s w string"), "success");

  struct Misbehaviour {
    const char* name;
    std::function<void(TestClient&)> act;
  } cases[] = {
      {"half a line, then gone", [](TestClient& c) { c.Send("hello\nwidget_set s w 1 1 {half"); c.Close(); }},
      {"garbage bytes", [](TestClient& c) { c.Send(std::string("\x00\xFF\x01\"{\x7F\n\n\x80", 10)); }},
      {"a line of a megabyte", [](TestClient& c) { c.Send(std::string(1 << 20, 'z')); }},
      {"a flood it never reads answers of",
       [](TestClient& c) {
         std::string flood;
         for (int i = 0; i < 20000; ++i) flood += "noop\n";
         c.Send(flood);
       }},
  };
  for (auto& c : cases) {
    TestClient bad(harness.Port());
    ASSERT_TRUE(bad.Connected()) << c.name;
    c.act(bad);
    EXPECT_EQ(good.Ask("widget_set s w 1 1 {still here}"), "success") << c.name;
    EXPECT_EQ(good.Ask("noop"), "noop complete") << c.name;
  }
  EXPECT_TRUE(ServerHarness::WaitFor([&] { return harness.Rows().find("still here") == 0; })) << harness.Rows();
}

TEST(ServerLoop, ManyClientsAtOnce) {
  ServerHarness harness;
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 30; ++i) {
    clients.push_back(std::make_unique<TestClient>(harness.Port()));
    clients.back()->Send("hello\nscreen_add s\n");
  }
  for (auto& client : clients) {
    EXPECT_EQ(client->Reply(), kConnect);
    EXPECT_EQ(client->Reply(), "success");
  }
}

TEST(ServerLoop, UnpluggedModuleIsRedrawnWhenItIsBackAndTheClientsStay) {
  ServerHarness harness;
  TestClient client(harness.Port());
  ASSERT_EQ(client.Ask("hello"), kConnect);
  client.Send("screen_add s\nwidget_add s w string\nwidget_set s w 1 2 {before}\noutput 9\n");
  for (int i = 0; i < 4; ++i) ASSERT_EQ(client.Reply(), "success");
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return harness.Rows().find("before") == 21; })) << harness.Rows();

  harness.Module().Unplug();
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return !harness.Link().Connected(); }));
  EXPECT_EQ(client.Ask("widget_set s w 1 2 {while away}"), "success");
  harness.Module().Plug();  // powers up blank, with its own start banner
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return harness.Link().Connections() == 2; }));
  EXPECT_TRUE(ServerHarness::WaitFor([&] { return harness.Rows().find("while away") == 21; })) << harness.Rows();
  EXPECT_EQ(harness.Module().Leds(), 9);
  EXPECT_EQ(client.Ask("noop"), "noop complete");
}

TEST(ServerLoop, KeysOfTheModuleReachTheClientThatReservedThem) {
  ServerHarness harness(32, "2=Up,ir:0x16=Down");
  TestClient client(harness.Port());
  ASSERT_EQ(client.Ask("hello"), kConnect);
  ASSERT_EQ(client.Ask("client_add_key -exclusively Up"), "success");
  ASSERT_TRUE(ServerHarness::WaitFor([&] { return harness.Link().Connected(); }));
  ASSERT_EQ(client.Ask("client_add_key -exclusively Down"), "success");
  harness.Module().PressKeys(2, 0);
  harness.Module().PressKeys(2, 3);  // held down while another comes: only the new one counts
  harness.Module().PressKeys(0, 0);
  harness.Module().SendInfrared({0x16, 0x00});
  harness.Module().SendInfrared({0x17, 0x00});  // not in the setting: nobody hears it
  harness.Module().PressKeys(2, 0);
  EXPECT_EQ(client.Reply(), "key Up");
  EXPECT_EQ(client.Reply(), "key Down");
  EXPECT_EQ(client.Reply(), "key Up");
}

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
    if (poll(&p, 1, 200) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0) {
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

TEST(ServerLoop, OutOfDescriptorsNewClientsWaitWithoutTheServerSpinningAndAreServedWhenOthersLeave) {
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
  EXPECT_LE(ticks * 1000 / sysconf(_SC_CLK_TCK), 100) << "ms of CPU for " << served.size() << " clients";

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
  EXPECT_TRUE(ReadinessNotifier::Notify("READY=1", nullptr)) << "not started by systemd: nothing to tell";
  EXPECT_FALSE(ReadinessNotifier::Notify("READY=1", "/nonexistent/socket"));
  close(fd);
  unlink(path.c_str());
}

}  // namespace
