/*
 * Adapts one open port of a ModuleEmulator to HidConnection. Reads and writes go to the module by
 * port number, and their results are mapped to kGone, kError, 0 for a timeout, or a byte count.
 * Destroying the connection closes the port.
 */
#include "hid/EmulatorConnection.h"

#include <algorithm>
#include <vector>

EmulatorConnection::EmulatorConnection(ModuleEmulator& module, int port) : module(module), port(port) {}

EmulatorConnection::~EmulatorConnection() { module.ClosePort(port); }

int EmulatorConnection::Read(uint8_t* buffer, size_t capacity, int timeoutMs) {
  std::vector<uint8_t> report;
  switch (module.PortRead(port, report, std::chrono::milliseconds(timeoutMs))) {
    case ModuleEmulator::ReadResult::Gone:
      return kGone;
    case ModuleEmulator::ReadResult::Timeout:
      return 0;
    case ModuleEmulator::ReadResult::Report:
      break;
  }
  // Like a hidraw read: a report longer than the buffer is cut.
  size_t n = std::min(capacity, report.size());
  std::copy_n(report.begin(), n, buffer);
  return static_cast<int>(n);
}

int EmulatorConnection::Write(const uint8_t* data, size_t length) {
  switch (module.PortWrite(port, data, length)) {
    case ModuleEmulator::WriteResult::Ok:
      // A successful write reports the whole length as written.
      return static_cast<int>(length);
    case ModuleEmulator::WriteResult::Gone:
      return kGone;
    case ModuleEmulator::WriteResult::Failed:
      break;
  }
  return kError;
}

void EmulatorConnection::Interrupt() { module.InterruptPort(port); }
