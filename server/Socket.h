#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One TCP socket of the operating system, closed when it goes. The server's are
// non-blocking: what would have to wait says so (WouldBlock) instead.
class Socket {
 public:
  // The system's number for a socket (a descriptor, or Winsock's SOCKET).
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;

  enum class Status {
    Done,
    WouldBlock,   // nothing there yet, or no room to send: try when the socket is ready
    Closed,       // the other end has finished
    NoResources,  // out of descriptors or buffers: a client waits in the queue meanwhile
    Failed,
  };
  struct Io {
    Status status;
    size_t count;  // bytes moved when Done
  };

  // What Wait is to watch of one handle, and what it found.
  struct Watch {
    Handle handle = kNoHandle;
    bool read = false;
    bool write = false;
    bool readable = false;  // data, a client to accept, the end of the stream, or an error
    bool writable = false;
  };

  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // A non-blocking socket listening on address (IPv4 or IPv6 in figures) and port; port 0
  // picks a free one. Invalid, with a reason, when it cannot.
  static Socket Listen(const std::string& address, uint16_t port, std::string* error);
  // A blocking connection to address and port; invalid when it cannot be made.
  static Socket Connect(const std::string& address, uint16_t port);
  // Waits until a watched handle is ready or timeoutMs passes (-1: no limit). False when
  // the system could not wait (an interruption is no failure: it returns true, nothing
  // ready).
  static bool Wait(std::vector<Watch>& watches, int timeoutMs);

  bool Valid() const { return handle != kNoHandle; }
  Handle Native() const { return handle; }
  void Close();
  uint16_t LocalPort() const;

  // A client of a listening socket, non-blocking and sending without delay. reason: the
  // system's words for NoResources and Failed.
  Status Accept(Socket* client, std::string* reason);
  Io Receive(char* buffer, size_t size);
  // Never ends the program when the other end has gone (SIGPIPE): that is Failed.
  Io Send(const char* data, size_t size);

 private:
  explicit Socket(Handle handle) : handle(handle) {}
  Handle handle = kNoHandle;
};
