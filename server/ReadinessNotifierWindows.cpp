#include "server/ReadinessNotifier.h"

#include "support/Trace.h"

// Windows has no such socket: a service there reports to the service control manager, which
// this program does not run under. Started by hand or by a task, nobody waits to hear.
bool ReadinessNotifier::Notify(const std::string& message, const char* socketPath) {
  if (socketPath && *socketPath) {
    Trace(1, "server: not telling %s \"%s\": no service manager socket on this system\n",
          socketPath, message.c_str());
  }
  return true;
}
