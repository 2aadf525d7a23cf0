#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "server/Socket.h"

// A plain client over TCP on the loopback: sends lines, reads lines with a timeout.
class TestClient {
 public:
  explicit TestClient(uint16_t port) : socket(Socket::Connect("127.0.0.1", port)) {}
  bool Connected() const { return socket.Valid(); }
  void Send(const std::string& bytes) {
    size_t done = 0;
    while (socket.Valid() && done < bytes.size()) {
      const Socket::Io sent = socket.Send(bytes.data() + done, bytes.size() - done);
      if (sent.status == Socket::Status::WouldBlock) {
        // The server reads at its own pace: wait for room, as a blocking send would.
        std::vector<Socket::Watch> watches{{.handle = socket.Native(), .write = true}};
        if (!Socket::Wait(watches, 20000) || !watches[0].writable) return;
        continue;
      }
      if (sent.status != Socket::Status::Done || sent.count == 0) return;
      done += sent.count;
    }
  }
  // The next line (without its newline), or "<timeout>" / "<closed>".
  std::string Line(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (size_t end = buffer.find('\n'); end != std::string::npos) {
        std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (!socket.Valid() || left.count() <= 0) return "<timeout>";
      std::vector<Socket::Watch> watches{{.handle = socket.Native(), .read = true}};
      if (!Socket::Wait(watches, static_cast<int>(left.count())) || !watches[0].readable) continue;
      char chunk[4096];
      const Socket::Io got = socket.Receive(chunk, sizeof chunk);
      if (got.status != Socket::Status::Done) return "<closed>";
      buffer.append(chunk, got.count);
    }
  }
  // The next line that answers a command: listen and ignore lines, which come whenever the
  // rotation says, are passed over.
  std::string Reply() {
    for (;;) {
      std::string line = Line();
      if (line.rfind("listen ", 0) != 0 && line.rfind("ignore ", 0) != 0) return line;
    }
  }
  // Sends a line and returns the answer.
  std::string Ask(const std::string& line) {
    Send(line + "\n");
    return Reply();
  }
  void Close() { socket.Close(); }

 private:
  Socket socket;
  std::string buffer;
};
