#include "tests/server/ServerHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
DisplayServer::Settings WithDuration(int duration) {
  DisplayServer::Settings settings;
  settings.duration = duration;
  return settings;
}
}  // namespace

ServerHarness::ServerHarness(int duration, const std::string& keySetting)
    : module(std::make_unique<ModuleEmulator>(moduleClock)),
      backend(std::make_unique<EmulatorBackend>(*module)),
      server(WithDuration(duration)) {
  if (!keySetting.empty()) keys.Parse(keySetting, nullptr);
  loop = std::make_unique<ServerLoop>(server);
  std::string error;
  loop->Listen("127.0.0.1", 0, &error);
  link = std::make_unique<ModuleLink>(*backend, moduleClock, "", [this](int key, uint8_t code) {
    auto name = key > 0 ? keys.ForKey(key) : keys.ForInfrared(code);
    if (name) loop->PostKey(*name);
  });
  loop->SetFrameSink([this](const DisplayState& state) { link->Show(state); });
  link->Start();
  thread = std::thread([this] { loop->Run(); });
}

ServerHarness::~ServerHarness() {
  loop->Stop();
  thread.join();
  link->Stop();
}

std::string ServerHarness::Rows() const {
  std::string text;
  for (const std::string& row : module->DisplayRows()) text += row + "\n";
  return text;
}

bool ServerHarness::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TestClient::TestClient(uint16_t port) {
  fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Close();
}

TestClient::~TestClient() { Close(); }

void TestClient::Close() {
  if (fd >= 0) close(fd);
  fd = -1;
}

void TestClient::Send(const std::string& bytes) {
  size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string TestClient::Line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (size_t end = buffer.find('\n'); end != std::string::npos) {
      std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (fd < 0 || left.count() <= 0) return "<timeout>";
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return "<closed>";
    buffer.append(chunk, static_cast<size_t>(n));
  }
}
