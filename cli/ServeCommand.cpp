#include "cli/ServeCommand.h"

#include "cli/ExitCode.h"
#include "server/DisplayServer.h"
#include "server/KeyMap.h"
#include "server/ModuleLink.h"
#include "server/ReadinessNotifier.h"
#include "server/ServerLoop.h"


int ServeCommand::Run(const CliRequest& request, HidBackend& backend, Clock& moduleClock, int stopFd) {
  KeyMap keyMap;
  if (!request.keyMap.empty()) keyMap.Parse(request.keyMap, nullptr);  // checked by the parser
  DisplayServer server;
  ServerLoop loop(server);
  std::string error;
  if (!loop.Listen(request.listenAddress, request.listenPort, &error)) {
    console.Err(error);
    return kExitFailed;
  }
  loop.StopOnReadable(stopFd);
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
