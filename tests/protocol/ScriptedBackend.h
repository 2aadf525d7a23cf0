#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hid/HidBackend.h"

// A HID backend with one interface whose replies a test scripts: every written report is
// logged and handed to a responder, whose answers become input reports. Writes can be
// made to fail and the device to vanish.
class ScriptedBackend : public HidBackend {
 public:
  using Bytes = std::vector<uint8_t>;
  using Responder = std::function<std::vector<Bytes>(const Bytes& written)>;

  static HidInterfaceInfo NormalInterface();
  static HidInterfaceInfo FlasherInterface();

  explicit ScriptedBackend(HidInterfaceInfo info = NormalInterface());

  std::vector<HidInterfaceInfo> Enumerate() override { return {info}; }
  std::unique_ptr<HidConnection> Open(const std::string& path, int* error) override;

  void SetResponder(Responder responder);
  // An input report the module sends by itself.
  void Inject(Bytes report);
  void SetWritesFail(bool fail);
  // The device leaves: reads and writes report it gone.
  void Vanish();

  std::vector<Bytes> Writes() const;
  void ClearWrites();
  int Opens() const;

  struct State;

 private:
  HidInterfaceInfo info;
  std::shared_ptr<State> state;
};
