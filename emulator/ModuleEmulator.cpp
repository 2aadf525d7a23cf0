// The virtual module. Where the host's protocol leaves the module's behaviour open, this
// module does the following:
//
// - Versions: display firmware 1.03 (0xF1 answers F1 03 01), boot loader 0.07 (F1 07 00).
// - Splash size (0xF6): maximum 1024; stored size = the content length in the first two
//   bytes of splash memory (little-endian), 0 when those read 0xFFFF (erased) or when the
//   image they announce would not fit in the memory.
// - Mode exit (0xEF in normal mode, 0xFF in flasher mode): answers the same id with status
//   0, then leaves the bus; connections opened before can still read that answer, then
//   find the device gone. It comes back in the other mode after the restart delay (the
//   profile's restart time on the module's clock; SetRestartDelay overrides it). The
//   timeout value in the request is ignored.
// - Every return to the bus (restart, Plug) is a fresh start of the firmware: display
//   cleared and on, two lines, cursor off; LEDs off; backlight 20; contrast 128. The
//   memories keep their content. A fresh module holds a boot loader in 0x0000-0x1FFF and a
//   firmware in 0x2000-0x5FFF (a fixed pseudo-random pattern); the rest of the flash, the
//   EEPROM and the splash memory are erased.
// - Memories: flash 32 KiB (boot block 0x0000-0x1FFF read-only), EEPROM 256 bytes, splash
//   1 KiB. Flash and splash erase the 64-byte block that holds the given address; writing
//   only clears bits. The EEPROM takes bytes as written and has no erase request.
// - Answers: erase → the request's id and address; write → the written record (id,
//   address, count, data); read → id, address, count, then the data. Flash answers carry
//   F2/F3/F4, splash B2/B3/B4, the internal EEPROM 0x32 (IN_REPORT_INT_EE_DATA) for reads
//   and writes. Answers are padded with zeros to the interface's input report length.
// - HID_ERROR is 0x10, the refused request's id, the code:
//     1 request too short to hold its header (only unpadded writes can be)
//     2 write of 0 bytes
//     3 write into the read-only boot block
//     4 erase of a block in the boot block
//     5 read or write of more than a report carries (60 bytes; 32 in flasher mode)
//     6 address or range outside the memory
//     7 a command the running firmware does not know: wrong mode, memory type 1 (this
//       module has no external EEPROM), unknown ids; also 0x94 whose count runs past
//       the report
//     8 0x95 whose length, or a write whose count, runs past the report
// - Display reports: the waits are ignored; backlight levels above 20 count as 20;
//   custom-character rows keep their low five bits. LED, backlight, contrast and display
//   reports are not answered.
// - Splash: every start in normal mode (power-up, restart, Plug) and 0xC1 play the image
//   in splash memory from its start, as SplashPlayer describes, on the module's clock. The
//   module has no thread of its own: each call into it first plays what has become due,
//   and a host blocked in PortRead wakes when the next record is due. A display report of
//   the host (LEDs, backlight, contrast, instructions, data) ends a playing splash: the
//   host has taken the display over. Leaving the bus or loading a state ends it too.
// - Reports on interface 1 are ignored; interface 2 takes no output reports (write error).
// - Keys (0x11, first, second) and infrared (0x21, n, code) go out on interface 2.
// - The profile (ModuleProfile.h) decides how hard the module is to please: report sizes
//   on the wire, latency, late answers to queries, silence on unknown requests and on
//   some mode exits, the write echo, the end of the flash, and whether a boot loader
//   without firmware stays in flasher mode.

#include "emulator/ModuleEmulator.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <mutex>
#include <random>

#include "emulator/ModuleDescriptors.h"
#include "emulator/ModuleFirmware.h"
#include "emulator/ModuleStateFile.h"
#include "emulator/SplashPlayer.h"
#include "identity/ModuleIds.h"
#include "support/Signal.h"

namespace {
constexpr int kInputOnlyInterface = MODULE_INPUT_INTERFACE;
constexpr int kFull = MODULE_NORMAL_REPORT_LENGTH;
constexpr int kFlasherLength = MODULE_FLASHER_REPORT_LENGTH;
// The module's interfaces in each mode.
constexpr ModuleEmulator::Interface kNormalInterfaces[] = {
    {MODULE_COMMAND_INTERFACE, kFull, kFull},
    {MODULE_SMALL_INTERFACE, MODULE_SMALL_INPUT_LENGTH, MODULE_SMALL_OUTPUT_LENGTH},
    {kInputOnlyInterface, kFull, 0}};
constexpr ModuleEmulator::Interface kFlasherInterfaces[] = {{MODULE_COMMAND_INTERFACE, kFlasherLength, kFlasherLength}};
constexpr uint8_t kUnexpectedId = 0x04;
// A reader waiting for a splash record never wakes more often than this.
constexpr std::chrono::milliseconds kSplashWake{10};
// A late answer this close to due is in flight like any other and the reader sleeps for
// it on the module's clock; further off, it waits for the host's clock to get there.
constexpr Clock::Duration kLateHorizon{10};
constexpr uint8_t kGetVersion = 0xF1;
constexpr uint8_t kGetMaxStxSize = 0xF6;
// The firmware's first block: blank means there is no firmware to start.
constexpr uint32_t kFirmwareStart = 0x2000;
constexpr uint32_t kFirmwareFirstBlock = 64;

// The bytes at the start of a reply that repeat its request (id, address, count): a
// corrupted reply keeps them, so that it still answers its request, wrongly.
size_t RepeatedHeader(const std::vector<uint8_t>& reply) {
  switch (reply.empty() ? 0 : reply[0]) {
    case 0xF2: return 4;
    case 0xF3:
    case 0xF4: return 5;
    case 0xB2: return 3;
    case 0xB3:
    case 0xB4:
    case 0x31:
    case 0x32: return 4;
    default: return 1;
  }
}
}  // namespace

struct ModuleEmulator::Impl {
  struct Pending {
    std::vector<uint8_t> report;
    Clock::Duration readyAt;
    bool late = false;  // sent after the host stopped waiting; nothing queues behind it
  };
  struct Port {
    int index;
    uint64_t generation;
    bool interrupted = false;
    std::deque<Pending> queue;
  };

  // Holds the module's lock; on release wakes the readers and calls the change listener
  // when something asked for it, outside the lock.
  class Transaction {
   public:
    explicit Transaction(Impl& impl) : impl(impl), lock(impl.mutex) { impl.Refresh(); }
    ~Transaction() {
      bool changed = impl.changed;
      bool wake = impl.wakeReaders;
      impl.changed = impl.wakeReaders = false;
      std::function<void()> listener = changed ? impl.listener : nullptr;
      lock.unlock();
      if (wake) impl.wire.Notify();
      if (listener) listener();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    Impl& impl;
    std::unique_lock<std::mutex> lock;
  };

  Impl(Clock& clock, Mode mode, ModuleProfile p)
      : clock(clock), profile(std::move(p)), random(profile.seed), minLatency(profile.minLatency),
        maxLatency(profile.maxLatency) {
    firmware.SetFlasher(mode == Mode::Flasher);
    firmware.Configure(profile.ignoreUnknown, profile.echoFromMemory, profile.flashEnd);
  }

  // One report's way over the bus.
  Clock::Duration Latency() {
    if (maxLatency <= minLatency) return minLatency;
    std::uniform_int_distribution<Clock::Duration::rep> draw(minLatency.count(), maxLatency.count());
    return Clock::Duration(draw(random));
  }

  // Whether the front of a port's queue may be handed over now (or after a sleep on the
  // module's clock for its last frame). A late answer far off waits for the host's clock,
  // unless a report on its way is due after it: the sleep for that one passes it.
  bool Deliverable(const Port& port) const {
    if (port.queue.empty()) return false;
    const Pending& front = port.queue.front();
    if (!front.late || front.readyAt - clock.Now() <= kLateHorizon) return true;
    return std::any_of(port.queue.begin(), port.queue.end(), [](const Pending& p) { return !p.late; });
  }

  bool FirmwareBlank() const {
    for (uint8_t b : firmware.Flash().Get(kFirmwareStart, kFirmwareFirstBlock)) {
      if (b != 0xFF) return false;
    }
    return true;
  }

  // Comes back on the bus once the restart delay has passed; plays what the splash has
  // due by now.
  void Refresh() {
    if (restarting && !neverBack && clock.Now() >= returnAt) {
      restarting = false;
      if (!unplugged) PowerUp(returnAt);
      versionQueryPending = profile.firstVersionUnanswered;
      changed = true;
    }
    AdvanceSplash();
  }

  // A fresh start of the firmware at module time `at`.
  void PowerUp(Clock::Duration at) {
    firmware.PowerUp();
    if (!firmware.Flasher()) StartSplash(at);
  }

  void StartSplash(Clock::Duration at) {
    uint16_t length = firmware.StoredSplashSize();
    if (length == 0) {
      player.Stop();
      return;
    }
    player.Start(firmware.Splash().Get(0, length + 3u));
    splashOrigin = at;
    AdvanceSplash();
  }

  void AdvanceSplash() {
    if (player.Playing() && player.AdvanceTo(clock.Now() - splashOrigin)) changed = true;
  }

  // Module time until the splash's next record; max() when none is coming.
  Clock::Duration SplashDueIn() const {
    std::optional<Clock::Duration> due = player.NextDue();
    if (!due) return Clock::Duration::max();
    return std::max(Clock::Duration{0}, *due + splashOrigin - clock.Now());
  }

  bool IsAttached() const { return !unplugged && !restarting; }

  void LeaveBus() {
    // Late answers not yet sent never will be.
    for (auto& [id, port] : ports) {
      std::erase_if(port.queue, [&](const Pending& p) { return p.late && p.readyAt > clock.Now(); });
    }
    player.Stop();
    ++generation;
    changed = true;
    wakeReaders = true;
  }

  std::vector<Interface> CurrentInterfaces() const {
    if (!IsAttached()) return {};
    if (firmware.Flasher()) return {std::begin(kFlasherInterfaces), std::end(kFlasherInterfaces)};
    return {std::begin(kNormalInterfaces), std::end(kNormalInterfaces)};
  }

  const Interface* FindInterface(int index) const {
    if (firmware.Flasher()) return index == MODULE_COMMAND_INTERFACE ? &kFlasherInterfaces[0] : nullptr;
    for (const Interface& i : kNormalInterfaces) {
      if (i.index == index) return &i;
    }
    return nullptr;
  }

  // Queues an input report for every open port of the interface, at its size on the wire
  // (zero-padded, or cut to its declared size), unless the report is meant to be
  // malformed. Reports leave in order; a late one lets the others pass.
  void Send(int index, std::vector<uint8_t> report, Clock::Duration delay, bool pad = true, bool late = false) {
    const Interface* interface = FindInterface(index);
    if (!interface) return;
    if (pad && !report.empty()) {
      size_t size = profile.shortReports ? ModuleDescriptors::WireSize(firmware.Flasher(), index, report[0], profile)
                                         : static_cast<size_t>(interface->inputReportLength);
      report.resize(size, 0);
    }
    Clock::Duration readyAt = clock.Now() + delay;
    if (!late) {
      readyAt = std::max(readyAt, lastReadyAt);
      lastReadyAt = readyAt;
    }
    for (auto& [id, port] : ports) {
      if (port.index != index || port.generation != generation) continue;
      auto at = std::upper_bound(port.queue.begin(), port.queue.end(), readyAt,
                                 [](Clock::Duration t, const Pending& p) { return t < p.readyAt; });
      port.queue.insert(at, {report, readyAt, late});
    }
    wakeReaders = true;
  }

  Clock& clock;
  const ModuleProfile profile;
  std::minstd_rand random;
  Clock::Duration minLatency;
  Clock::Duration maxLatency;
  Clock::Duration lastReadyAt{0};
  int queriesAnswered = 0;
  int modeExits = 0;
  std::mutex mutex;
  Signal wire;  // blocked reads wait on it
  ModuleFirmware firmware;
  SplashPlayer player{firmware};
  Clock::Duration splashOrigin{0};  // module time of the splash's time 0
  std::optional<std::string> productOverride;
  Clock::Duration restartDelay = profile.restartTime;
  // The next version query is left unanswered (set by a restart, when the profile says).
  bool versionQueryPending = false;
  bool neverBack = false;
  bool unplugged = false;
  bool restarting = false;
  Clock::Duration returnAt{0};
  uint64_t generation = 1;
  FaultPlan faults;
  // The answers to the last report that had any (StaleEcho repeats them), and the answers
  // held back by LateReply until the next report, with their interface.
  std::vector<std::vector<uint8_t>> lastReplies;
  std::vector<std::pair<int, std::vector<uint8_t>>> heldBack;
  int reportsReceived = 0;
  std::vector<std::pair<int, std::vector<uint8_t>>> received;
  std::function<void()> listener;
  std::map<int, Port> ports;
  int nextPort = 1;
  bool changed = false;
  bool wakeReaders = false;
};

ModuleEmulator::ModuleEmulator(Clock& clock, Mode mode, ModuleProfile profile)
    : impl(std::make_unique<Impl>(clock, mode, std::move(profile))) {}

ModuleEmulator::~ModuleEmulator() = default;

// --- identity and presence ---

const ModuleProfile& ModuleEmulator::Profile() const { return impl->profile; }

ModuleEmulator::Mode ModuleEmulator::CurrentMode() const {
  Impl::Transaction t(*impl);
  return impl->firmware.Flasher() ? Mode::Flasher : Mode::Normal;
}

bool ModuleEmulator::Attached() const {
  Impl::Transaction t(*impl);
  return impl->IsAttached();
}

uint16_t ModuleEmulator::VendorId() const { return MODULE_VENDOR_ID; }

uint16_t ModuleEmulator::ProductId() const {
  Impl::Transaction t(*impl);
  return impl->firmware.Flasher() ? MODULE_PRODUCT_ID_FLASHER : MODULE_PRODUCT_ID_NORMAL;
}

std::string ModuleEmulator::Manufacturer() const { return MODULE_MANUFACTURER; }

std::string ModuleEmulator::Product() const {
  Impl::Transaction t(*impl);
  if (impl->productOverride) return *impl->productOverride;
  return impl->firmware.Flasher() ? MODULE_FLASHER_PRODUCT : MODULE_PRODUCT;
}

std::vector<ModuleEmulator::Interface> ModuleEmulator::Interfaces() const {
  Impl::Transaction t(*impl);
  return impl->CurrentInterfaces();
}

std::vector<uint8_t> ModuleEmulator::ReportDescriptor(int index) const {
  Impl::Transaction t(*impl);
  return ModuleDescriptors::Descriptor(impl->firmware.Flasher(), index, impl->profile);
}

void ModuleEmulator::SetProductOverride(std::optional<std::string> product) {
  Impl::Transaction t(*impl);
  impl->productOverride = std::move(product);
}

void ModuleEmulator::SetRestartDelay(Clock::Duration delay) {
  Impl::Transaction t(*impl);
  impl->restartDelay = delay;
}

void ModuleEmulator::Unplug() {
  Impl::Transaction t(*impl);
  if (impl->IsAttached()) impl->LeaveBus();
  impl->unplugged = true;
  impl->player.Stop();
  impl->changed = true;
}

void ModuleEmulator::Plug() {
  Impl::Transaction t(*impl);
  if (!impl->unplugged) return;
  impl->unplugged = false;
  impl->restarting = false;
  impl->PowerUp(impl->clock.Now());
  impl->changed = true;
}

uint64_t ModuleEmulator::Generation() const {
  Impl::Transaction t(*impl);
  return impl->generation;
}

// --- the wire ---

int ModuleEmulator::OpenPort(int index, int* error) {
  Impl::Transaction t(*impl);
  if (!impl->IsAttached() || !impl->FindInterface(index)) {
    if (error) *error = ENODEV;
    return 0;
  }
  int id = impl->nextPort++;
  impl->ports.emplace(id, Impl::Port{index, impl->generation, false, {}});
  return id;
}

void ModuleEmulator::ClosePort(int port) {
  Impl::Transaction t(*impl);
  impl->ports.erase(port);
  impl->wakeReaders = true;
}

void ModuleEmulator::InterruptPort(int port) {
  Impl::Transaction t(*impl);
  auto it = impl->ports.find(port);
  if (it != impl->ports.end()) it->second.interrupted = true;
  impl->wakeReaders = true;
}

ModuleEmulator::WriteResult ModuleEmulator::PortWrite(int portId, const uint8_t* data, size_t length) {
  Impl::Transaction t(*impl);
  Impl& m = *impl;
  auto it = m.ports.find(portId);
  if (it == m.ports.end() || it->second.generation != m.generation || !m.IsAttached()) return WriteResult::Gone;
  int index = it->second.index;
  const Interface* interface = m.FindInterface(index);
  if (!interface || length == 0 || length > static_cast<size_t>(interface->outputReportLength))
    return WriteResult::Failed;

  int number = m.reportsReceived + 1;
  // Refused reports never reach the module, so they are neither counted nor logged.
  if (m.faults.Hits(Fault::FailWrites, number)) return WriteResult::Failed;
  m.reportsReceived = number;
  m.received.emplace_back(index, std::vector<uint8_t>(data, data + length));

  if (m.faults.Hits(Fault::UnplugAfter, number)) {
    m.LeaveBus();
    m.unplugged = true;
    return WriteResult::Ok;
  }

  // A write the memory does not keep as answered: all of it lost, or its final byte.
  ModuleMemory* target = nullptr;
  uint32_t targetAt = 0, count = 0;
  const bool drop = m.faults.Hits(Fault::DropWrite, number);
  const bool spoil = m.faults.Hits(Fault::SpoilLastByte, number);
  std::vector<uint8_t> kept;
  if ((drop || spoil) && length > 4) {
    const bool flash = data[0] == 0xF4;
    if (flash || data[0] == 0xA4 || data[0] == 0xB4) {
      target = flash ? &m.firmware.Flash() : data[0] == 0xA4 ? &m.firmware.Eeprom() : &m.firmware.Splash();
      targetAt = static_cast<uint32_t>(data[1] | data[2] << 8 | (flash ? data[3] << 16 : 0));
      count = flash ? data[4] : data[3];
      kept = target->Get(targetAt, count);
    }
  }
  // Programming takes real time on a slow module, so that a person (or a test) can
  // interrupt a write in the middle.
  if (m.profile.realWriteTime.count() > 0 && (data[0] == 0xF4 || data[0] == 0xA4 || data[0] == 0xB4)) {
    Clock::Real().Sleep(m.profile.realWriteTime);
  }
  ModuleFirmware::Outcome outcome = m.firmware.Handle(index, data, length);
  if (target && drop) target->Put(targetAt, kept);
  if (target && spoil && count > 0) {
    std::vector<uint8_t> last = target->Get(targetAt + count - 1, 1);
    if (!last.empty()) target->Put(targetAt + count - 1, {static_cast<uint8_t>(~last[0])});
  }
  if (outcome.hostDisplay) m.player.Stop();
  if (outcome.startSplash) m.StartSplash(m.clock.Now());
  if (outcome.leaveBus && m.profile.unansweredExitEvery > 0 &&
      m.modeExits++ % m.profile.unansweredExitEvery == 0) {
    outcome.replies.clear();  // gone before the answer left
  }
  if (m.faults.Hits(Fault::StaleEcho, number)) {
    for (const std::vector<uint8_t>& stale : m.lastReplies) m.Send(index, stale, m.Latency() + m.Latency());
  }
  for (auto& [lateIndex, late] : m.heldBack) m.Send(lateIndex, std::move(late), m.Latency() + m.Latency());
  m.heldBack.clear();
  if (!outcome.replies.empty()) m.lastReplies = outcome.replies;
  for (std::vector<uint8_t>& reply : outcome.replies) {
    bool pad = true;
    bool late = false;
    if (!reply.empty() && (reply[0] == kGetVersion || reply[0] == kGetMaxStxSize) && m.profile.lateQueryEvery > 0)
      late = ++m.queriesAnswered % m.profile.lateQueryEvery == 0;
    if (m.faults.Hits(Fault::SwallowReply, number)) continue;
    if (!reply.empty() && reply[0] == kGetVersion && m.versionQueryPending) {
      m.versionQueryPending = false;
      continue;
    }
    if (m.faults.Hits(Fault::LateReply, number)) {
      m.heldBack.emplace_back(index, std::move(reply));
      continue;
    }
    if (m.faults.Hits(Fault::MalformedReply, number)) {
      reply.resize(1);
      pad = false;
    } else if (m.faults.Hits(Fault::UnexpectedReply, number)) {
      reply.assign(1, kUnexpectedId);
    } else if (m.faults.Hits(Fault::CorruptReply, number)) {
      for (size_t i = RepeatedHeader(reply); i < reply.size(); ++i) reply[i] = static_cast<uint8_t>(~reply[i]);
    }
    Clock::Duration delay = late ? m.profile.lateReplyAfter : m.Latency() + m.Latency();
    m.Send(index, std::move(reply), delay, pad, late);
  }
  if (outcome.visibleChange) m.changed = true;
  if (outcome.leaveBus) {
    // A boot loader with no firmware to start comes back as itself.
    bool stay = m.firmware.Flasher() && m.profile.blankFirmwareKeepsFlasher && m.FirmwareBlank();
    if (!stay) m.firmware.SetFlasher(!m.firmware.Flasher());
    m.LeaveBus();
    m.restarting = true;
    m.neverBack = m.restartDelay == Clock::Duration::max();
    if (!m.neverBack) m.returnAt = m.clock.Now() + m.restartDelay;
  }
  return WriteResult::Ok;
}

ModuleEmulator::ReadResult ModuleEmulator::PortRead(int portId, std::vector<uint8_t>& report,
                                                    std::chrono::milliseconds realTimeout) {
  auto realDeadline = std::chrono::steady_clock::now() + realTimeout;
  for (;;) {
    Clock::Duration notBefore{0};
    Clock::Duration splashIn = Clock::Duration::max();
    {
      Impl::Transaction t(*impl);
      auto it = impl->ports.find(portId);
      if (it == impl->ports.end()) return ReadResult::Gone;
      Impl::Port& port = it->second;
      if (port.interrupted) return ReadResult::Timeout;
      if (impl->Deliverable(port)) {
        Clock::Duration now = impl->clock.Now();
        if (port.queue.front().readyAt <= now) {
          report = std::move(port.queue.front().report);
          port.queue.pop_front();
          return ReadResult::Report;
        }
        notBefore = port.queue.front().readyAt - now;
      } else if (port.queue.empty() && port.generation != impl->generation) {
        return ReadResult::Gone;
      }
      splashIn = impl->SplashDueIn();
    }
    if (notBefore.count() > 0) {
      // The report is still on its way: one frame on the module's clock.
      impl->clock.Sleep(notBefore);
      continue;
    }
    auto remaining = std::chrono::duration_cast<Clock::Duration>(realDeadline - std::chrono::steady_clock::now());
    if (remaining.count() <= 0) return ReadResult::Timeout;
    // The splash moves on only when someone calls in: wake up for its next record.
    if (splashIn != Clock::Duration::max()) remaining = std::min(remaining, std::max(splashIn, kSplashWake));
    Impl& m = *impl;
    Clock::Real().WaitFor(
        m.wire,
        [&] {
          std::lock_guard<std::mutex> guard(m.mutex);
          auto it = m.ports.find(portId);
          return it == m.ports.end() || it->second.interrupted || m.Deliverable(it->second) ||
                 (it->second.queue.empty() && it->second.generation != m.generation);
        },
        remaining);
  }
}

// --- the user at the module ---

void ModuleEmulator::PressKeys(int firstKey, int secondKey) {
  Impl::Transaction t(*impl);
  if (!impl->IsAttached() || impl->firmware.Flasher()) return;
  impl->Send(kInputOnlyInterface, ModuleFirmware::KeysReport(firstKey, secondKey), impl->Latency());
}

void ModuleEmulator::SendInfrared(const std::vector<uint8_t>& code) {
  Impl::Transaction t(*impl);
  if (!impl->IsAttached() || impl->firmware.Flasher()) return;
  std::vector<uint8_t> sent = code;
  if (impl->profile.shortReports) {
    // As many code bytes as the declared report holds.
    size_t room = ModuleDescriptors::WireSize(false, kInputOnlyInterface, ModuleFirmware::kInfraredReport, impl->profile);
    if (sent.size() > room - 2) sent.resize(room - 2);
  }
  impl->Send(kInputOnlyInterface, ModuleFirmware::InfraredReport(sent), impl->Latency());
}

// --- what the module shows ---

std::array<std::string, 4> ModuleEmulator::DisplayRows() const {
  Impl::Transaction t(*impl);
  return impl->firmware.Display().Rows();
}

std::array<std::array<uint8_t, 8>, 8> ModuleEmulator::Glyphs() const {
  Impl::Transaction t(*impl);
  return impl->firmware.Display().Glyphs();
}

uint8_t ModuleEmulator::Leds() const {
  Impl::Transaction t(*impl);
  return impl->firmware.leds;
}

int ModuleEmulator::Backlight() const {
  Impl::Transaction t(*impl);
  return impl->firmware.backlight;
}

int ModuleEmulator::Contrast() const {
  Impl::Transaction t(*impl);
  return impl->firmware.contrast;
}

bool ModuleEmulator::DisplayOn() const {
  Impl::Transaction t(*impl);
  return impl->firmware.Display().DisplayOn();
}

bool ModuleEmulator::CursorOn() const {
  Impl::Transaction t(*impl);
  return impl->firmware.Display().CursorOn();
}

bool ModuleEmulator::BlinkOn() const {
  Impl::Transaction t(*impl);
  return impl->firmware.Display().BlinkOn();
}

int ModuleEmulator::CursorAddress() const {
  Impl::Transaction t(*impl);
  return impl->firmware.Display().CursorAddress();
}

bool ModuleEmulator::SplashPlaying() const {
  Impl::Transaction t(*impl);
  return impl->player.Playing();
}

std::optional<Clock::Duration> ModuleEmulator::SplashDueIn() const {
  Impl::Transaction t(*impl);
  const Clock::Duration due = impl->SplashDueIn();
  if (due == Clock::Duration::max()) return std::nullopt;
  return due;
}

bool ModuleEmulator::SplashHeld() const {
  Impl::Transaction t(*impl);
  return impl->player.GetStatus() == SplashPlayer::Status::Forever;
}

void ModuleEmulator::SetChangeListener(std::function<void()> listener) {
  Impl::Transaction t(*impl);
  impl->listener = std::move(listener);
}

// --- memories ---

namespace {
ModuleMemory& MemoryOf(ModuleFirmware& firmware, ModuleEmulator::Memory memory) {
  switch (memory) {
    case ModuleEmulator::Memory::Flash:
      return firmware.Flash();
    case ModuleEmulator::Memory::Eeprom:
      return firmware.Eeprom();
    case ModuleEmulator::Memory::Splash:
      break;
  }
  return firmware.Splash();
}
}  // namespace

std::vector<uint8_t> ModuleEmulator::ReadMemory(Memory memory, uint32_t address, uint32_t length) const {
  Impl::Transaction t(*impl);
  return MemoryOf(impl->firmware, memory).Get(address, length);
}

void ModuleEmulator::WriteMemory(Memory memory, uint32_t address, const std::vector<uint8_t>& bytes) {
  Impl::Transaction t(*impl);
  MemoryOf(impl->firmware, memory).Put(address, bytes);
}

uint8_t ModuleEmulator::VersionMajor() const {
  Impl::Transaction t(*impl);
  return impl->firmware.VersionMajor();
}

uint8_t ModuleEmulator::VersionMinor() const {
  Impl::Transaction t(*impl);
  return impl->firmware.VersionMinor();
}

uint16_t ModuleEmulator::StoredSplashSize() const {
  Impl::Transaction t(*impl);
  return impl->firmware.StoredSplashSize();
}

// --- faults and timing ---

void ModuleEmulator::PlanFault(Fault fault, int reportNumber) {
  Impl::Transaction t(*impl);
  impl->faults.Plan(fault, reportNumber);
}

void ModuleEmulator::ClearFaults() {
  Impl::Transaction t(*impl);
  impl->faults.Clear();
}

void ModuleEmulator::SetLatency(Clock::Duration perReport) {
  Impl::Transaction t(*impl);
  impl->minLatency = impl->maxLatency = perReport;
}

int ModuleEmulator::ReportsReceived() const {
  Impl::Transaction t(*impl);
  return impl->reportsReceived;
}

std::vector<std::pair<int, std::vector<uint8_t>>> ModuleEmulator::ReceivedReports() const {
  Impl::Transaction t(*impl);
  return impl->received;
}

void ModuleEmulator::ClearReceivedReports() {
  Impl::Transaction t(*impl);
  impl->received.clear();
}

// --- state file ---

bool ModuleEmulator::SaveState(const std::string& path, std::string* problem) const {
  Impl::Transaction t(*impl);
  return ModuleStateFile::Save(impl->firmware, path, problem);
}

bool ModuleEmulator::LoadState(const std::string& path, std::string* problem) {
  Impl::Transaction t(*impl);
  bool wasFlasher = impl->firmware.Flasher();
  if (!ModuleStateFile::Load(impl->firmware, path, problem)) return false;
  impl->player.Stop();
  // Another mode is another device on the bus: connections to the old one are dead.
  if (impl->firmware.Flasher() != wasFlasher) impl->LeaveBus();
  impl->changed = true;
  return true;
}
