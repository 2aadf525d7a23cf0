#pragma once

#include <functional>

#include "splash/SplashMemory.h"

class HIDVorlix4x20;

// SplashMemory over the protocol object of the current connection. The object is looked up
// at every call, since a reconnect replaces it; none means not connected, so every
// operation fails and the sizes read 0.
class ProtocolSplashMemory : public SplashMemory {
 public:
  // How a memory operation is run: the window runs it on a worker thread.
  using Runner = std::function<void(const std::function<void()>& operation)>;

  explicit ProtocolSplashMemory(std::function<HIDVorlix4x20*()> protocol, Runner run = nullptr);
  explicit ProtocolSplashMemory(HIDVorlix4x20* protocol);

  bool WriteHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t limit) override;
  bool ReadToHexFile(bool quiet, int32_t memoryType, const std::string& fileName, uint32_t start,
                     uint32_t end) override;
  void RequestMaxStxSize() override;
  uint16_t MaxStxSize() const override;
  uint16_t StxSize() const override;

 private:
  HIDVorlix4x20* Current() const;
  std::function<HIDVorlix4x20*()> protocol;
  Runner run;
};
