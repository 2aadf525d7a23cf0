// `serve` as a user runs it: the real program on the virtual module, ended by SIGTERM.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"

extern char** environ;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Starts `vorlix4x20-cli --simulate ARGUMENTS serve --port 0` with its output in serve.out
// and serve.err; 0 when it cannot.
pid_t StartServe(std::vector<const char*> arguments) {
  const std::string program = ProgramPath();
  arguments.insert(arguments.begin(), {program.c_str(), "--simulate"});
  arguments.insert(arguments.end(), {"serve", "--port", "0", nullptr});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "serve.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "serve.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(arguments.data()), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Whether serve.out came to hold text within 20 s.
bool Said(const std::string& text) {
  for (int i = 0; i < 1000; ++i) {
    if (Slurp("serve.out").find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(ServeCommand, SavesWhatTheDisplayShowedWhenTerminated) {
  TempDir dir;
  const pid_t pid = StartServe({"--sim-state", "module.state"});
  ASSERT_NE(pid, 0);

  // The program says where it listens once it does.
  int port = 0;
  for (int i = 0; i < 1000 && port == 0; ++i) {
    const std::string out = Slurp("serve.out");
    if (size_t at = out.find(" port "); at != std::string::npos && out.find('\n', at) != std::string::npos) {
      port = std::stoi(out.substr(at + 6));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ASSERT_NE(port, 0) << Slurp("serve.err");

  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string lines =
      "hello\nscreen_add s\nwidget_add s w string\nwidget_set s w 1 2 {from a client}\noutput 5\nnoop\n";
  ASSERT_EQ(send(fd, lines.data(), lines.size(), MSG_NOSIGNAL), static_cast<ssize_t>(lines.size()));
  std::string answers;
  while (answers.find("noop complete\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 20000), 0) << "no answer; so far: " << answers;
    char chunk[512];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    ASSERT_GT(n, 0);
    answers.append(chunk, static_cast<size_t>(n));
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(fd);
  ASSERT_TRUE(WIFEXITED(status)) << Slurp("serve.err");
  EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp("serve.err");

  CliRun show = RunCli(Simulated({"sim", "show"}));
  EXPECT_NE(show.out.find("row 1: |from a client"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("leds: 0x05"), std::string::npos) << show.out;
}

// A server started before its module says that it waits, then that it has the module
// (the virtual one is plugged in a second after the start).
TEST(ServeCommand, SaysWhenItWaitsForItsModuleAndWhenItHasIt) {
  TempDir dir;
  const pid_t pid = StartServe({"--sim-fault", "1:late"});
  ASSERT_NE(pid, 0);
  EXPECT_TRUE(Said("The module is connected.")) << Slurp("serve.out") << Slurp("serve.err");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string out = Slurp("serve.out");
  const size_t waiting = out.find("Waiting for a module...");
  EXPECT_NE(waiting, std::string::npos) << out;
  EXPECT_LT(waiting, out.find("The module is connected.")) << out;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp("serve.err");
}

}  // namespace
