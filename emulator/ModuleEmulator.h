#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emulator/FaultPlan.h"
#include "emulator/ModuleProfile.h"
#include "support/Clock.h"

// The virtual module: a software stand-in for the USB display module that answers every
// output report as the real one does. It backs the tests, the tool's --simulate mode and
// the command-line companion. Thread-safe: the host's reader and writer threads, a test
// and a window may call it at the same time.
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
  // UnplugAfter, SwallowReply, MalformedReply, UnexpectedReply, FailWrites, CorruptReply,
  // LateReply, StaleEcho: see FaultPlan.h.
  using Fault = FaultPlan::Fault;

  enum class ReadResult { Report, Timeout, Gone };
  enum class WriteResult { Ok, Failed, Gone };

  explicit ModuleEmulator(Clock& clock, Mode mode = Mode::Normal, ModuleProfile profile = ModuleProfile::Friendly());
  ~ModuleEmulator();
  ModuleEmulator(const ModuleEmulator&) = delete;
  ModuleEmulator& operator=(const ModuleEmulator&) = delete;

  // --- identity and presence ---
  const ModuleProfile& Profile() const;
  Mode CurrentMode() const;
  bool Attached() const;  // false while restarting after a mode switch, or unplugged
  uint16_t VendorId() const;
  uint16_t ProductId() const;
  std::string Manufacturer() const;
  std::string Product() const;
  std::vector<Interface> Interfaces() const;  // empty while not attached
  // The HID report descriptor of interface `index` in the current mode.
  std::vector<uint8_t> ReportDescriptor(int index) const;
  void SetProductOverride(std::optional<std::string> product);  // tests: a wrong product string
  void SetRestartDelay(Clock::Duration delay);                  // after a mode switch; max() = never back
  // Unplug leaves the bus; Plug comes back in the same mode, freshly powered up
  // (display, LEDs, backlight, contrast reset; memories kept).
  void Unplug();
  void Plug();
  // Bumped every time the module leaves the bus: connections opened before are dead.
  uint64_t Generation() const;

  // --- the wire, used by the emulator backend ---
  // A port is one host connection to interface `index`; like a hidraw file it receives
  // the input reports sent while it is open. Returns 0 (and errno ENODEV in *error) when
  // the module is not on the bus or has no such interface.
  int OpenPort(int index, int* error);
  void ClosePort(int port);
  // Host to module. Gone once the module has left the bus since the port was opened.
  WriteResult PortWrite(int port, const uint8_t* data, size_t length);
  // Module to host: the next input report of the port, waiting up to `realTimeout` of real
  // time. A port whose module has left still reads what was sent before, then Gone.
  ReadResult PortRead(int port, std::vector<uint8_t>& report, std::chrono::milliseconds realTimeout);
  // Makes a blocked PortRead of this port return (Timeout) at once, and every later one.
  void InterruptPort(int port);

  // --- the user at the module ---
  // Key numbers 0 (none) or 1..8; (0, 0) is the release. Sent on the input-only interface
  // in normal mode; nothing happens in flasher mode or off the bus.
  void PressKeys(int firstKey, int secondKey);
  void SendInfrared(const std::vector<uint8_t>& code);

  // --- what the module shows ---
  // 20 character codes per row, the display shift applied; the text is reported whether
  // the display is switched on or not (DisplayOn tells).
  std::array<std::string, 4> DisplayRows() const;
  std::array<std::array<uint8_t, 8>, 8> Glyphs() const;
  uint8_t Leds() const;
  int Backlight() const;  // 0..20
  int Contrast() const;   // 0..255
  bool DisplayOn() const;
  bool CursorOn() const;
  bool BlinkOn() const;
  int CursorAddress() const;  // display-data address
  // The stored splash is playing (started by power-up or 0xC1, not yet ended).
  bool SplashPlaying() const;
  // Module time until the playing splash's next record is due; none when nothing more is
  // coming (not playing, ended, or held by a wait forever).
  std::optional<Clock::Duration> SplashDueIn() const;
  // The splash holds at a wait of 65535: it shows what it shows until the host takes over.
  bool SplashHeld() const;
  // Called after any visible change or a change of presence, on the thread that caused it
  // (no lock of the module held). A return after a restart delay is noticed by the next
  // call into the module.
  void SetChangeListener(std::function<void()> listener);

  // --- memories, for tests and the state file ---
  // Direct access without the module's rules (no erase needed, boot block writable).
  std::vector<uint8_t> ReadMemory(Memory memory, uint32_t address, uint32_t length) const;
  void WriteMemory(Memory memory, uint32_t address, const std::vector<uint8_t>& bytes);
  uint8_t VersionMajor() const;
  uint8_t VersionMinor() const;
  uint16_t StoredSplashSize() const;

  // --- faults and timing ---
  void PlanFault(Fault fault, int reportNumber);
  void ClearFaults();
  // One USB frame each way, on the module's clock: an answer becomes readable two
  // latencies after its request was written, a key or infrared report one latency after
  // the press. The reader waits for it with a Sleep on that clock (a ManualClock moves on
  // and logs the sleep). Overrides the profile's latency range.
  void SetLatency(Clock::Duration perReport);
  int ReportsReceived() const;
  // Every report the host wrote, as received (padded), with its interface index.
  std::vector<std::pair<int, std::vector<uint8_t>>> ReceivedReports() const;
  void ClearReceivedReports();

  // --- state file ---
  // Mode, memories, display, LEDs, backlight and contrast. LoadState changes nothing
  // when the file cannot be read or is not a state file of this version.
  // On failure *problem (when given) says why (ModuleStateFile).
  bool SaveState(const std::string& path, std::string* problem = nullptr) const;
  bool LoadState(const std::string& path, std::string* problem = nullptr);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};
