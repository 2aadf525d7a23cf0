/*
 * Reads the socket path from NOTIFY_SOCKET and passes it to the platform's Notify.
 */
#include "server/ReadinessNotifier.h"

#include <cstdlib>

bool ReadinessNotifier::Notify(const std::string& message) {
  return Notify(message, std::getenv("NOTIFY_SOCKET"));
}
