/*
 * Assembles the whole server for a test: an emulated module behind a backend, a module link, and a
 * loop listening on a loopback port the system chooses, run on a thread of its own. The loop is
 * made before the link because the link's key callback posts names to it, and the frame sink is
 * set before the link starts. The destructor stops and joins the loop before stopping the link.
 */
#include "tests/server/ServerHarness.h"

namespace {
DisplayServer::Settings WithDuration(int duration) {
  DisplayServer::Settings settings;
  settings.duration = duration;
  return settings;
}
}  // namespace

ServerHarness::ServerHarness(int duration, const std::string& keySetting)
    : module(std::make_unique<ModuleEmulator>(moduleClock)),
      backend(std::make_unique<EmulatorBackend>(*module)),
      server(WithDuration(duration)) {
  if (!keySetting.empty()) keys.Parse(keySetting, nullptr);
  loop = std::make_unique<ServerLoop>(server);
  std::string error;
  loop->Listen("127.0.0.1", 0, &error);
  link = std::make_unique<ModuleLink>(*backend, moduleClock, "", [this](int key, uint8_t code) {
    // Key numbers above zero go through the key map, others through the infrared code; an unmapped
    // one posts nothing.
    auto name = key > 0 ? keys.ForKey(key) : keys.ForInfrared(code);
    if (name) loop->PostKey(*name);
  });
  loop->SetFrameSink([this](const DisplayState& state) { link->Show(state); });
  link->Start();
  thread = std::thread([this] { loop->Run(); });
}

ServerHarness::~ServerHarness() {
  loop->Stop();
  thread.join();
  link->Stop();
}

std::string ServerHarness::Rows() const {
  std::string text;
  for (const std::string& row : module->DisplayRows()) text += row + "\n";
  return text;
}

bool ServerHarness::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
