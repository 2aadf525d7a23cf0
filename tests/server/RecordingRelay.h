#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A listening port on 127.0.0.1 that passes one client's connection on to the server and
// keeps what each side said, for clients whose own output does not show the server's answers.
class RecordingRelay {
 public:
  explicit RecordingRelay(uint16_t serverPort);
  ~RecordingRelay();
  RecordingRelay(const RecordingRelay&) = delete;
  RecordingRelay& operator=(const RecordingRelay&) = delete;

  uint16_t Port() const { return port; }
  std::string FromClient() const;
  std::string FromServer() const;

 private:
  void Run();

  uint16_t serverPort;
  uint16_t port = 0;
  int listenFd = -1;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::string fromClient;
  std::string fromServer;
  std::thread thread;
};
