#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/DisplayServer.h"
#include "server/Socket.h"
#include "server/Wakeup.h"
#include "support/Clock.h"

// The server's sockets and its one event loop: accepts clients, reads their lines without
// ever blocking on one of them, writes what the sessions queue, and draws a frame every
// eighth of a second. Keys from the module and the stop request come from other threads.
class ServerLoop {
 public:
  // A client whose unread answers exceed this is not read from until it catches up...
  static constexpr size_t kOutputPause = 64 * 1024;
  // ...and one that still lets them pile up past this is dropped.
  static constexpr size_t kOutputLimit = 1024 * 1024;
  static constexpr size_t kReadChunk = 4096;
  static constexpr int kReadsPerTurn = 4;  // so a flooding client cannot starve the others
  // How long new clients wait when no descriptor is left for them and no client leaves.
  static constexpr Clock::Duration kAcceptPause{500};

  ServerLoop(DisplayServer& server, Clock& clock = Clock::Real());
  ~ServerLoop();
  ServerLoop(const ServerLoop&) = delete;
  ServerLoop& operator=(const ServerLoop&) = delete;

  // Binds and listens; port 0 picks a free port (see Port()). False with a reason.
  bool Listen(const std::string& address, uint16_t port, std::string* error);
  uint16_t Port() const { return port; }
  // Runs until Stop().
  void Run();
  // Any thread.
  void Stop();
  // A key of the module, by its protocol name; any thread.
  void PostKey(const std::string& name);
  // Called on the loop's thread with every frame that differs from the one before.
  void SetFrameSink(std::function<void(const DisplayState&)> sink) { frameSink = std::move(sink); }
  size_t Connections() const;

 private:
  struct Connection {
    Socket socket;
    ClientSession* session = nullptr;
  };
  void Accept();
  // False when the connection is done for.
  bool ReadFrom(Connection& connection);
  bool WriteTo(Connection& connection);
  void Drop(Connection& connection);
  void RunKeys();

  DisplayServer& server;
  Clock& clock;
  Socket listener;
  Wakeup wakeup;
  uint16_t port = 0;
  bool stopping = false;
  Clock::Duration acceptResumes = Clock::Duration::min();  // the listening socket rests until then
  bool toldAcceptPaused = false;
  std::vector<Connection> connections;
  std::function<void(const DisplayState&)> frameSink;
  mutable std::mutex mutex;  // keys, stopRequested, connection count
  std::vector<std::string> keys;
  bool stopRequested = false;
  size_t connectionCount = 0;
};
