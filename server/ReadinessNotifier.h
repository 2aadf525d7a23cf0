#pragma once

#include <string>

// Tells the service manager how the service is doing, through the datagram socket named in
// NOTIFY_SOCKET ("READY=1" once clients can connect, "STOPPING=1" on the way out). Does
// nothing when the variable is not set, as when started by hand, and nothing on Windows,
// which has no such socket.
class ReadinessNotifier {
 public:
  // False only when a socket was named and the message could not be sent.
  static bool Notify(const std::string& message);
  static bool Notify(const std::string& message, const char* socketPath);
};
