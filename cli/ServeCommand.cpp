#include "cli/ServeCommand.h"

#include <thread>

#include "cli/ExitCode.h"
#include "server/DisplayServer.h"
#include "server/KeyMap.h"
#include "server/ModuleLink.h"
#include "server/ReadinessNotifier.h"
#include "server/ServerLoop.h"
#include "support/Signal.h"

namespace {

// Says when the server waits for its module and when it has one: the link connects and
// reconnects on a thread of its own, quietly, and without this a user sees only that it
// serves. Looks at the link a few times a second, on a thread of its own.
class ModuleNews {
 public:
  static constexpr Clock::Duration kLook{100};
  // How long a first connection may take before "waiting" is said.
  static constexpr Clock::Duration kGrace{500};

  ModuleNews(const Console& console, const ModuleLink& link, Clock& clock)
      : console(console), link(link), clock(clock), thread([this] { Run(); }) {}
  ~ModuleNews() {
    signal.Publish([this] { stop = true; });
    thread.join();
  }
  ModuleNews(const ModuleNews&) = delete;
  ModuleNews& operator=(const ModuleNews&) = delete;

 private:
  void Run() {
    const Clock::Duration start = clock.Now();
    enum class Said { Nothing, Waiting, Connected } said = Said::Nothing;
    while (!clock.WaitFor(signal, [this] { return stop; }, kLook)) {
      const bool connected = link.Connected();
      if (connected && said != Said::Connected) {
        console.Out("The module is connected.");
        said = Said::Connected;
      } else if (!connected && said == Said::Connected) {
        console.Out("The module is gone; waiting for it to come back.");
        said = Said::Waiting;
      } else if (!connected && said == Said::Nothing && clock.Now() - start >= kGrace) {
        console.Out("Waiting for a module...");
        said = Said::Waiting;
      }
    }
  }

  const Console& console;
  const ModuleLink& link;
  Clock& clock;
  Signal signal;
  bool stop = false;
  std::thread thread;  // last: starts once the rest is set
};

}  // namespace

int ServeCommand::Run(const CliRequest& request, HidBackend& backend, Clock& moduleClock,
                      StopSignals& requests) {
  KeyMap keyMap;
  if (!request.keyMap.empty()) keyMap.Parse(request.keyMap, nullptr);  // checked by the parser
  DisplayServer server;
  ServerLoop loop(server);
  std::string error;
  if (!loop.Listen(request.listenAddress, request.listenPort, &error)) {
    console.Err(error);
    return kExitFailed;
  }
  // However Run ends, the requests let go of the loop before it goes.
  struct LetGo {
    StopSignals& requests;
    ~LetGo() { requests.OnStop(nullptr); }
  } letGo{requests};
  requests.OnStop([&loop] { loop.Stop(); });
  ModuleLink link(backend, moduleClock, request.path, [&](int key, uint8_t code) {
    std::optional<std::string> name = key > 0 ? keyMap.ForKey(key) : keyMap.ForInfrared(code);
    if (name) loop.PostKey(*name);
  });
  loop.SetFrameSink([&](const DisplayState& state) { link.Show(state); });
  link.Start();
  console.Out("Serving LCDproc clients on " + request.listenAddress + " port " + std::to_string(loop.Port()));
  ReadinessNotifier::Notify("READY=1");
  {
    // Real time: the virtual module's clock moves only while its module is busy.
    ModuleNews news(console, link, Clock::Real());
    loop.Run();
  }
  ReadinessNotifier::Notify("STOPPING=1");
  link.WaitIdle(std::chrono::milliseconds(2000));  // the last frame reaches the module
  link.Stop();
  return kExitDone;
}
