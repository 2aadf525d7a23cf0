// `serve` as a user runs it: the real program on the virtual module, ended by Ctrl-C or
// SIGTERM (the console's Ctrl-C on Windows).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/Socket.h"
#include "tests/cli/CliHarness.h"
#include "tests/common/TempDir.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Starts `vorlix4x20-cli --simulate ARGUMENTS serve --port 0` with its output in serve.out
// and serve.err.
std::unique_ptr<CliProcess> StartServe(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--simulate");
  arguments.insert(arguments.end(), {"serve", "--port", "0"});
  return std::make_unique<CliProcess>(arguments, "serve.out", "serve.err");
}

// Whether serve.out came to hold text within 20 s.
bool Said(const std::string& text) {
  for (int i = 0; i < 1000; ++i) {
    if (Slurp("serve.out").find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(ServeCommand, SavesWhatTheDisplayShowedWhenStopped) {
  const struct {
    const char* name;
    void (CliProcess::*stop)();
  } cases[] = {{"Ctrl-C", &CliProcess::Interrupt}, {"SIGTERM", &CliProcess::Terminate}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto server = StartServe({"--sim-state", "module.state"});
    ASSERT_TRUE(server->Started());

    // The program says where it listens once it does.
    int port = 0;
    for (int i = 0; i < 1000 && port == 0; ++i) {
      const std::string out = Slurp("serve.out");
      if (size_t at = out.find(" port ");
          at != std::string::npos && out.find('\n', at) != std::string::npos) {
        port = std::stoi(out.substr(at + 6));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    ASSERT_NE(port, 0) << Slurp("serve.err");

    Socket client = Socket::Connect("127.0.0.1", static_cast<uint16_t>(port));
    ASSERT_TRUE(client.Valid());
    const std::string lines =
        "hello\nscreen_add s\nwidget_add s w string\nwidget_set s w 1 2 {from a client}\noutput "
        "5\nnoop\n";
    ASSERT_EQ(client.Send(lines.data(), lines.size()).count, lines.size());
    std::string answers;
    while (answers.find("noop complete\n") == std::string::npos) {
      std::vector<Socket::Watch> watches{{.handle = client.Native(), .read = true}};
      ASSERT_TRUE(Socket::Wait(watches, 20000) && watches[0].readable)
          << "no answer; so far: " << answers;
      char chunk[512];
      const Socket::Io got = client.Receive(chunk, sizeof chunk);
      ASSERT_EQ(got.status, Socket::Status::Done) << answers;
      answers.append(chunk, got.count);
    }
    EXPECT_EQ(answers.rfind("connect LCDproc ", 0), 0u) << answers;
    ((*server).*c.stop)();
    EXPECT_EQ(server->Wait(), 0) << Slurp("serve.err");
    client.Close();

    CliRun show = RunCli(Simulated({"sim", "show"}));
    EXPECT_NE(show.out.find("row 1: |from a client"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("leds: 0x05"), std::string::npos) << show.out;
  }
}

// A server started before its module says that it waits, then that it has the module
// (the virtual one is plugged in a second after the start).
TEST(ServeCommand, SaysWhenItWaitsForItsModuleAndWhenItHasIt) {
  TempDir dir;
  const auto server = StartServe({"--sim-fault", "1:late"});
  ASSERT_TRUE(server->Started());
  EXPECT_TRUE(Said("The module is connected.")) << Slurp("serve.out") << Slurp("serve.err");
  server->Terminate();
  const int status = server->Wait();
  const std::string out = Slurp("serve.out");
  const size_t waiting = out.find("Waiting for a module...");
  EXPECT_NE(waiting, std::string::npos) << out;
  EXPECT_LT(waiting, out.find("The module is connected.")) << out;
  EXPECT_EQ(status, 0) << Slurp("serve.err");
}

}  // namespace
