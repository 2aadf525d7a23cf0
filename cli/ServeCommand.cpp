#include "cli/ServeCommand.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "cli/ExitCode.h"
#include "server/DisplayServer.h"
#include "server/KeyMap.h"
#include "server/ModuleLink.h"
#include "server/ReadinessNotifier.h"
#include "server/ServerLoop.h"

namespace {

// SIGINT and SIGTERM become a readable descriptor for the event loop; blocked in every
// thread started after this, restored when it goes.
class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &mask, &previous);
    fd = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~StopSignals() {
    if (fd >= 0) {
      // The signal that ended the loop is still pending: taken here, it does not end the
      // process once unblocked, which would make a clean stop look like a kill (143).
      signalfd_siginfo info;
      while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      }
      close(fd);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  int Fd() const { return fd; }

 private:
  sigset_t mask;
  sigset_t previous;
  int fd = -1;
};

}  // namespace

int ServeCommand::Run(const CliRequest& request, HidBackend& backend, Clock& moduleClock) {
  KeyMap keyMap;
  if (!request.keyMap.empty()) keyMap.Parse(request.keyMap, nullptr);  // checked by the parser
  StopSignals signals;
  DisplayServer server;
  ServerLoop loop(server);
  std::string error;
  if (!loop.Listen(request.listenAddress, request.listenPort, &error)) {
    console.Err(error);
    return kExitFailed;
  }
  loop.StopOnReadable(signals.Fd());
  ModuleLink link(backend, moduleClock, request.path, [&](int key, uint8_t code) {
    std::optional<std::string> name = key > 0 ? keyMap.ForKey(key) : keyMap.ForInfrared(code);
    if (name) loop.PostKey(*name);
  });
  loop.SetFrameSink([&](const DisplayState& state) { link.Show(state); });
  link.Start();
  console.Out("Serving LCDproc clients on " + request.listenAddress + " port " + std::to_string(loop.Port()));
  ReadinessNotifier::Notify("READY=1");
  loop.Run();
  ReadinessNotifier::Notify("STOPPING=1");
  link.WaitIdle(std::chrono::milliseconds(2000));  // the last frame reaches the module
  link.Stop();
  return kExitDone;
}
