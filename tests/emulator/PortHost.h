#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "emulator/ModuleEmulator.h"

// A host holding one port of the module.
class Host {
 public:
  using Bytes = std::vector<uint8_t>;
  using ReadResult = ModuleEmulator::ReadResult;
  using WriteResult = ModuleEmulator::WriteResult;

  Host(ModuleEmulator& module, int index) : module(module) {
    int error = 0;
    port = module.OpenPort(index, &error);
  }
  ~Host() {
    if (port) module.ClosePort(port);
  }
  bool Opened() const { return port != 0; }
  WriteResult Write(Bytes request, size_t length = 64) {
    request.resize(length, 0);
    return module.PortWrite(port, request.data(), request.size());
  }
  // What the next read brings: the report, or nothing with the result.
  ReadResult Read(Bytes& report, std::chrono::milliseconds timeout = std::chrono::milliseconds(20)) {
    return module.PortRead(port, report, timeout);
  }
  Bytes Next() {
    Bytes report;
    EXPECT_EQ(Read(report), ReadResult::Report);
    return report;
  }

 private:
  ModuleEmulator& module;
  int port = 0;
};
