#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Clock.h"

// The virtual module: a software stand-in for the USB display module that answers every
// output report as the real one does. It backs the tests, the tool's --simulate mode and
// the command-line companion.
//
// (The implementation's header comment lists what the module does where the host's
// protocol leaves its behaviour open.)
class ModuleEmulator {
 public:
  enum class Mode { Normal, Flasher };
  enum class Memory { Flash, Eeprom, Splash };

  // One HID interface as the module presents it in its current mode.
  struct Interface {
    int index;               // 0 command, 1 the 3/2 interface, 2 input-only (normal mode)
    int inputReportLength;   // as the host's HID capabilities count them
    int outputReportLength;
  };

  // Faults a test can plan; report numbers count the host's output reports from 1.
  enum class Fault {
    UnplugAfter,     // leave the bus once report N has been received (before answering it)
    SwallowReply,    // do not answer report N
    MalformedReply,  // answer report N with a short report of the right id
    UnexpectedReply, // answer report N with a report of an id nobody asked for
    FailWrites,      // refuse report N and every later one (write error, module stays)
  };

  explicit ModuleEmulator(Clock& clock, Mode mode = Mode::Normal);
  ~ModuleEmulator();
  ModuleEmulator(const ModuleEmulator&) = delete;
  ModuleEmulator& operator=(const ModuleEmulator&) = delete;

  // --- identity and presence ---
  Mode CurrentMode() const;
  bool Attached() const;  // false while restarting after a mode switch, or unplugged
  uint16_t VendorId() const;
  uint16_t ProductId() const;
  std::string Manufacturer() const;
  std::string Product() const;
  std::vector<Interface> Interfaces() const;
  void SetProductOverride(std::optional<std::string> product);  // tests: a wrong product string
  void SetRestartDelay(Clock::Duration delay);                  // after a mode switch; max() = never back
  void Unplug();
  void Plug();
  // Bumped every time the module leaves the bus: connections opened before are dead.
  uint64_t Generation() const;

  // --- the wire, used by the emulator backend ---
  // Host to module on interface `index`. False when the write fails (module gone, fault).
  bool HostWrite(int index, const uint8_t* data, size_t length);
  // Module to host: the next input report of interface `index`, waiting up to `realTimeout`
  // of real time. Nothing on timeout, on Interrupt, or when the module has gone.
  std::optional<std::vector<uint8_t>> HostRead(int index, std::chrono::milliseconds realTimeout);
  void InterruptReads();

  // --- the user at the module ---
  void PressKeys(int firstKey, int secondKey);
  void SendInfrared(const std::vector<uint8_t>& code);

  // --- what the module shows ---
  std::array<std::string, 4> DisplayRows() const;  // 20 character codes each
  std::array<std::array<uint8_t, 8>, 8> Glyphs() const;
  uint8_t Leds() const;
  int Backlight() const;  // 0..20
  int Contrast() const;   // 0..255
  bool DisplayOn() const;
  bool CursorOn() const;
  bool BlinkOn() const;
  int CursorAddress() const;  // display-data address
  // Called after any visible change or a change of presence, on the thread that caused it.
  void SetChangeListener(std::function<void()> listener);

  // --- memories, for tests and the state file ---
  std::vector<uint8_t> ReadMemory(Memory memory, uint32_t address, uint32_t length) const;
  void WriteMemory(Memory memory, uint32_t address, const std::vector<uint8_t>& bytes);
  uint8_t VersionMajor() const;
  uint8_t VersionMinor() const;

  // --- faults and timing ---
  void PlanFault(Fault fault, int reportNumber);
  void ClearFaults();
  void SetLatency(Clock::Duration perReport);  // each way; on the module's clock
  int ReportsReceived() const;
  // Every report the host wrote, as received (padded), with its interface index.
  std::vector<std::pair<int, std::vector<uint8_t>>> ReceivedReports() const;
  void ClearReceivedReports();

  // --- state file ---
  bool SaveState(const std::string& path) const;
  bool LoadState(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};
