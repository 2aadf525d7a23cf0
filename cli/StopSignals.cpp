#include "cli/StopSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

StopSignals::StopSignals() {
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &mask, &previous);
  fd = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals() {
  // The signal that stopped the server is still pending; taken here, it cannot end the
  // process once the mask is restored.
  const timespec now{0, 0};
  while (sigtimedwait(&mask, nullptr, &now) > 0) {
  }
  if (fd >= 0) close(fd);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
