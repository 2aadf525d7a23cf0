#pragma once

#include "emulator/ModuleEmulator.h"
#include "hid/HidConnection.h"

// One open interface of the virtual module (a port of the module).
class EmulatorConnection : public HidConnection {
 public:
  EmulatorConnection(ModuleEmulator& module, int port);
  ~EmulatorConnection() override;
  EmulatorConnection(const EmulatorConnection&) = delete;
  EmulatorConnection& operator=(const EmulatorConnection&) = delete;

  int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override;
  int Write(const uint8_t* data, size_t length) override;
  void Interrupt() override;

 private:
  ModuleEmulator& module;
  int port;
};
