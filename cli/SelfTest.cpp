/*
 * Runs a series of checks against a connected module and prints one verdict line per check,
 * counting passes, failures and skips for the closing summary and the exit status. Run calls the
 * checks in a fixed order, and later checks rely on state left by earlier ones. SplashSizes fills
 * in the protocol's splash sizes that StoredSplash and WriteSplash read, and Eeprom keeps the
 * bytes that WriteEeprom restores. Memory is read and written through HEX files in a per-process
 * temporary folder, which the constructor creates and the destructor removes. Device events come
 * in through OnDeviceEvent and share eventMutex with TakeFailure and the key wait.
 */
#include "cli/SelfTest.h"

#include <algorithm>
#include <cstdio>

#include "cli/ExitCode.h"
#include "hid/HIDDevices.h"
#include "hid/ModuleIdentity.h"
#include "protocol/DeviceEventText.h"
#include "protocol/HexImage.h"
#include "protocol/HexRecordWriter.h"
#include "protocol/MemoryLayout.h"
#include "protocol/Reports.h"
#include "session/ModuleSession.h"
#include "splash/SplashDecoder.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashItemVector.h"
#include "support/ProcessId.h"

namespace {
// The EEPROM span used from address 0. Both the double read and the write-and-restore cover
// exactly this many bytes.
constexpr uint32_t kEepromSize = 256;
// The interface index handed both to FindDevice and to the listening protocol object in Keys.
constexpr int kInputOnly = 2;
constexpr const char* kUnconfirmed = "the write checks need --yes or a terminal to ask on";
// Four display rows of exactly 20 characters each, because DisplayText passes a fixed length of 20
// to WriteText.
constexpr const char* kText[4] = {"vorlix4x20 selftest ", "ABCDEFGHIJKLMNOPQRST", "abcdefghijklmnopqrst",
                                  "0123456789 !?#%&*+-="};

// Formats the input and output report lengths as "in/out", for example "64/64". This is the form
// Discovery compares against its expected list.
std::string Lengths(const HidInterfaceInfo& info) {
  return std::to_string(info.inputReportLength) + "/" + std::to_string(info.outputReportLength);
}

// Formats an address as "x" followed by at least four uppercase hex digits; for example, 255 gives
// "x00FF".
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "x%04X", value);
  return text;
}

// Where two images first differ, or "" when they are the same.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t start) {
  // a is the expected image and b the one read back, so the message reports b's byte as the one
  // read. For example, start 16 with a first mismatch at index 2 gives "x0012 reads ..., expected
  // ...".
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      char text[64];
      std::snprintf(text, sizeof text, "%s reads %02X, expected %02X", Hex(start + static_cast<uint32_t>(i)).c_str(),
                    b[i], a[i]);
      return text;
    }
  }
  // Equal prefixes with different sizes also count as a difference, so an empty result means
  // identical content and length.
  return a.size() == b.size() ? "" : "lengths differ";
}
}  // namespace

SelfTest::SelfTest(const Console& console, ModuleSession& connection, Options options)
    : console(console),
      connection(connection),
      backend(connection.Backend()),
      clock(connection.SessionClock()),
      options(options) {
  // The process id in the name keeps two concurrent runs apart. A failure to create the folder is
  // not reported here.
  folder = std::filesystem::temp_directory_path() /
           ("vorlix4x20-selftest-" + std::to_string(ProcessId::Current()));
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
}

SelfTest::~SelfTest() {
  std::error_code ignored;
  // Removes the read, write and splash header files along with the folder. The error code overload
  // keeps the destructor from throwing.
  std::filesystem::remove_all(folder, ignored);
}

std::string SelfTest::TempFile(const std::string& name) const { return (folder / name).string(); }

// The verdict is left-aligned in eight columns so the check names line up, as in "ok      version:
// 01.02".
void SelfTest::Line(const char* verdict, const std::string& check, const std::string& detail) {
  char head[40];
  std::snprintf(head, sizeof head, "%-8s%s: ", verdict, check.c_str());
  console.Out(head + detail);
}

void SelfTest::Failed(const std::string& check, const std::string& detail) {
  ++failures;
  Line("FAILED", check, detail);
}

// Only the first nonzero key is kept, so later presses cannot replace what Keys reports. A failure
// event replaces any earlier failure text until TakeFailure clears it.
void SelfTest::OnDeviceEvent(bool, int32_t code, int32_t param1, uint32_t param2) {
  bool firstPress = false;
  {
    std::lock_guard<std::mutex> guard(eventMutex);
    if (code == EVENT_OPERATION_FAILED) failure = DeviceEventText::Failure(param1, param2);
    if (code == EVENT_KEYS && param1 != 0 && firstKey == 0) {
      firstKey = param1;
      firstPress = true;
    }
  }
  // Outside eventMutex: the key wait takes eventMutex while it holds the signal's lock.
  if (firstPress) keySignal.Notify();
}

// Because it clears what it takes, a caller can call it once before an operation to drop stale
// failures, and once after to get only that operation's failure.
std::string SelfTest::TakeFailure() {
  std::lock_guard<std::mutex> guard(eventMutex);
  std::string taken = failure;
  failure.clear();
  return taken;
}

int SelfTest::Run() {
  // The mode is read once, before any check runs. In flasher mode only discovery and version run,
  // and everything else counts as a single skip.
  const bool flasher = connection.Protocol()->IsFlasherMode();
  Discovery();
  Version();
  if (flasher) {
    Skipped("display and memories",
            "the module is in flasher mode; switch with '" + options.switchToNormal + "'");
  } else {
    SplashSizes();
    DisplayText();
    Stepping();
    Eeprom();
    StoredSplash();
    if (options.keys) Keys();
    if (options.write) {
      // Reached only with --write, so a missing confirmation never affects a run that did not ask
      // to write.
      switch (AskToWrite()) {
        case Answer::Yes:
          WriteEeprom();
          WriteSplash();
          break;
        case Answer::No:
          Skipped("write and restore", "not confirmed");
          break;
        case Answer::NoOneToAsk:
          // unconfirmed turns a run without failures into kExitNotConfirmed and an "incomplete"
          // summary.
          unconfirmed = true;
          Skipped("write and restore", kUnconfirmed);
          break;
      }
    }
    connection.Protocol()->InitialiseDisplay();  // the display as connecting left it
  }
  console.Out(Summary());
  // Failures take precedence: a failed check returns kExitFailed even when the write checks were
  // also left out.
  if (failures > 0) return kExitFailed;
  return unconfirmed ? kExitNotConfirmed : kExitDone;
}

std::string SelfTest::Summary() const {
  std::string counts = std::to_string(passed) + " ok";
  if (failures > 0) counts += ", " + std::to_string(failures) + " failed";
  if (skipped > 0) counts += ", " + std::to_string(skipped) + " skipped";
  // Example: 9 passed, 1 failed and 2 skipped give "selftest FAILED: 9 ok, 1 failed, 2 skipped".
  if (failures > 0) return "selftest FAILED: " + counts;
  // Checks that were asked for and did not run cannot pass.
  if (unconfirmed) return "selftest incomplete: " + counts + "; " + kUnconfirmed;
  return "selftest passed: " + counts;
}

void SelfTest::Discovery() {
  const HIDDescriptor& used = *connection.Descriptor();
  std::vector<HidInterfaceInfo> interfaces;
  // Interfaces are matched to the session's device by vendor id, product id and product name
  // together.
  for (const HidInterfaceInfo& info : backend.Enumerate()) {
    if (info.vendorId == used.VendorId() && info.productId == used.ProductId() && info.product == used.Product())
      interfaces.push_back(info);
  }
  const bool flasher = used.ProductId() == MODULE_PRODUCT_ID_FLASHER;
  // One interface is expected in flasher mode and three in normal mode. Each interface found
  // erases its lengths from missing, so extra or duplicate interfaces never fail the check; only
  // an expected pair with no interface does.
  std::vector<std::string> expected = flasher ? std::vector<std::string>{"37/37"}
                                              : std::vector<std::string>{"64/64", "3/2", "64/0"};
  std::string list;
  std::vector<std::string> missing = expected;
  for (const HidInterfaceInfo& info : interfaces) {
    list += (list.empty() ? "" : ", ") + info.path + " " + Lengths(info);
    std::erase(missing, Lengths(info));
  }
  std::string detail = std::string(flasher ? "flasher" : "normal") + " mode, " + used.Product() + ", " +
                       std::to_string(interfaces.size()) + " interface(s): " + list;
  if (missing.empty()) {
    Ok("interfaces", detail);
  } else {
    std::string wanted;
    for (const std::string& m : missing) wanted += " " + m;
    Failed("interfaces", detail + "; no interface with report lengths" + wanted);
  }
}

void SelfTest::Version() {
  HIDVorlix4x20& protocol = *connection.Protocol();
  // An answer may have been lost or come late: ask once more before giving up.
  if (!connection.WaitForVersion()) {
    protocol.RequestVersion();
    connection.WaitForVersion();
  }
  if (protocol.VersionMajor() < 0) {
    Failed("version", "the module did not answer the version request");
    return;
  }
  char text[32];
  // For example, major 1 and minor 5 print as "01.05".
  std::snprintf(text, sizeof text, "%02d.%02d", protocol.VersionMajor(), protocol.VersionMinor());
  Ok("version", text);
}

void SelfTest::SplashSizes() {
  HIDVorlix4x20& protocol = *connection.Protocol();
  protocol.RequestMaxStxSize();
  // A zero maximum is taken as no answer, so the request is sent a second time before the check
  // fails.
  if (protocol.MaxStxSize() == 0) protocol.RequestMaxStxSize();
  if (protocol.MaxStxSize() == 0) {
    Failed("splash sizes", "the module did not answer the size request");
    return;
  }
  // In the figures of info and splash upload: the budget, and the stored image's bytes.
  const uint32_t stored = MemoryLayout::SplashImageBytes(protocol.StxSize());
  const std::string memory = "splash memory " + std::to_string(protocol.MaxStxSize());
  if (stored > protocol.MaxStxSize()) {
    Failed("splash sizes", "stored " + std::to_string(stored) + " bytes do not fit the " + memory);
    return;
  }
  // StxSize zero means nothing is stored and is printed as "none". The budget shown is the one
  // that StoredSplash and WriteSplash pass to the decoder and encoder.
  Ok("splash sizes", "budget " + std::to_string(SplashBudget(protocol.MaxStxSize())) + " bytes (" +
                         memory + "), stored " +
                         (protocol.StxSize() == 0 ? "none" : std::to_string(stored) + " bytes"));
}

void SelfTest::DisplayText() {
  HIDVorlix4x20& protocol = *connection.Protocol();
  // All four rows are written even after one fails; written records whether every row succeeded.
  bool written = true;
  for (int8_t row = 0; row < 4; ++row) {
    protocol.WriteText(row, reinterpret_cast<const uint8_t*>(kText[row]), 20);
    written = written && protocol.LastWriteOk();
  }
  // The pause comes before the verdict, so the text stays visible for four step pauses.
  clock.Sleep(kStepPause * 4);
  if (!written) {
    Failed("display text", "a text report could not be written");
    return;
  }
  Ok("display text", "four rows written (the display is initialised again at the end)");
}

void SelfTest::Stepping() {
  HIDVorlix4x20& protocol = *connection.Protocol();
  struct Step {
    const char* name;
    std::function<void(int)> send;
    std::vector<int> values;
  };
  // Each step sends its values in order, with a pause after each. The LED sequence sets one bit at
  // a time from 1 to 128 and ends with 0.
  const Step steps[] = {
      {"LEDs", [&](int v) { protocol.SetLeds(static_cast<uint8_t>(v)); }, {1, 2, 4, 8, 16, 32, 64, 128, 0}},
      {"backlight", [&](int v) { protocol.SetBacklight(static_cast<uint8_t>(v)); }, {0, 5, 10, 15, 20}},
      {"contrast", [&](int v) { protocol.SetContrast(static_cast<uint8_t>(v)); }, {0, 64, 128, 192, 255}},
  };
  for (const Step& step : steps) {
    bool ok = true;
    for (int value : step.values) {
      step.send(value);
      // ok stays false once any write fails, but the remaining values are still sent.
      ok = ok && protocol.LastWriteOk();
      clock.Sleep(kStepPause);
    }
    if (ok) {
      Ok(step.name, std::to_string(step.values.size()) + " steps sent");
    } else {
      Failed(step.name, "a report could not be written");
    }
  }
}

std::vector<uint8_t> SelfTest::Read(int32_t memoryType, uint32_t start, uint32_t end, std::string* why) {
  const std::string file = TempFile("read.hex");
  // Drops any failure left from earlier events, so the failure taken after the read belongs to
  // this read alone.
  TakeFailure();
  bool read = connection.Protocol()->ReadToHexFile(false, memoryType, file, start, end);
  std::string failed = TakeFailure();
  if (!read || !failed.empty()) {
    *why = failed.empty() ? "the read did not complete" : failed;
    return {};
  }
  // The HEX file holds absolute addresses, so it is loaded into a buffer of end bytes and the span
  // from start is copied out. For example, start 16 and end 48 give a 48-byte image and 32
  // returned bytes.
  std::vector<uint8_t> bytes(end - start);
  std::vector<uint8_t> image(end);
  if (!LoadHexImage(image.data(), end, file)) {
    *why = "the read's HEX file does not load";
    return {};
  }
  std::copy(image.begin() + start, image.end(), bytes.begin());
  return bytes;
}

void SelfTest::Eeprom() {
  std::string why;
  std::vector<uint8_t> first = Read(MEMORY_INTERNAL_EEPROM, 0, kEepromSize, &why);
  // The second read is skipped when the first one failed, which leaves why holding the first
  // read's reason.
  std::vector<uint8_t> second = first.empty() ? first : Read(MEMORY_INTERNAL_EEPROM, 0, kEepromSize, &why);
  if (first.empty() || second.empty()) {
    Failed("EEPROM", why);
    return;
  }
  if (std::string difference = FirstDifference(first, second, 0); !difference.empty()) {
    Failed("EEPROM", "two reads differ: " + difference);
    return;
  }
  // Kept only when both reads agree. WriteEeprom skips itself while this is empty.
  eeprom = first;
  Ok("EEPROM", "read twice, " + std::to_string(kEepromSize) + " bytes the same");
}

void SelfTest::StoredSplash() {
  HIDVorlix4x20& protocol = *connection.Protocol();
  const uint32_t stored = protocol.StxSize();
  // Depends on SplashSizes: with no maximum size known, the check is skipped rather than failed.
  if (protocol.MaxStxSize() == 0) {
    Skipped("stored splash", "splash sizes unknown");
    return;
  }
  if (stored == 0) {
    Ok("stored splash", "none stored");
    return;
  }
  std::string why;
  // Only the stored image's bytes are read, sized by MemoryLayout from StxSize. They are then
  // decoded against the same budget the encoder uses.
  std::vector<uint8_t> image = Read(MEMORY_SPLASH, 0, MemoryLayout::SplashImageBytes(stored), &why);
  if (image.empty()) {
    Failed("stored splash", why);
    return;
  }
  SplashItemVector items;
  if (!DecodeSplash(image.data(), image.size(), SplashBudget(protocol.MaxStxSize()), items)) {
    Failed("stored splash", std::to_string(image.size()) + " bytes read, but they do not decode as a splash");
    return;
  }
  Ok("stored splash", std::to_string(image.size()) + " bytes, " + std::to_string(items.Count()) + " items");
}

void SelfTest::Keys() {
  // A separate channel on the input-only interface is opened just for this check. Its listener
  // delivers key events to this object as the event sink.
  HIDDevices devices(backend, clock);
  std::unique_ptr<HIDDevice> channel = devices.CreateChannel(devices.FindDevice(
      MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID, kInputOnly));
  if (!channel) {
    Failed("keys", "the input-only interface was not found");
    return;
  }
  auto listener = std::make_unique<HIDVorlix4x20>(kInputOnly, channel.get(), ModuleSession::kSwitchTimeout, clock);
  listener->SetEventSink(this);
  console.Out("        press any key on the module (" + std::to_string(kKeyWait.count() / 1000) + " s) ...");
  // keyPresser, when set, presses a key itself, so the wait can end without a person.
  if (keyPresser) keyPresser();
  // The predicate takes eventMutex while the signal's lock is held, which is why OnDeviceEvent
  // notifies only after releasing eventMutex.
  bool pressed = clock.WaitFor(keySignal, [this] {
    std::lock_guard<std::mutex> guard(eventMutex);
    return firstKey != 0;
  }, kKeyWait);
  // The listener is released before the channel it was given.
  listener.reset();
  channel.reset();
  if (pressed) {
    Ok("keys", "key " + std::to_string(firstKey) + " pressed");
  } else {
    Failed("keys", "no key report within " + std::to_string(kKeyWait.count() / 1000) + " s");
  }
}

SelfTest::Answer SelfTest::AskToWrite() {
  // --yes skips the question. With no answer stream the result is NoOneToAsk, which Run treats
  // differently from a refusal.
  if (options.yes) return Answer::Yes;
  if (!answers) return Answer::NoOneToAsk;
  console.Out("The next checks write the EEPROM and the splash memory and then restore them.\n"
              "Go on? [y/N]");
  char answer[16] = {};
  // End of input counts as no; only an answer starting with y or Y agrees.
  if (!std::fgets(answer, sizeof answer, answers)) return Answer::No;
  return answer[0] == 'y' || answer[0] == 'Y' ? Answer::Yes : Answer::No;
}

bool SelfTest::WriteAndVerify(int32_t memoryType, uint32_t start, const std::vector<uint8_t>& bytes,
                              std::string* why) {
  const std::string file = TempFile("write.hex");
  {
    HexRecordWriter writer;
    if (!writer.Create(file)) {
      *why = writer.Problem();
      return false;
    }
    // Bytes go out in records of 16, and the last record holds whatever remains. For example, 40
    // bytes give records of 16, 16 and 8 at start, start+16 and start+32.
    for (uint32_t at = 0; at < bytes.size(); at += 16) {
      writer.WriteData(start + at, bytes.data() + at, std::min<uint32_t>(16, static_cast<uint32_t>(bytes.size()) - at));
    }
    if (!writer.Finish()) {
      *why = writer.Problem();
      return false;
    }
  }
  TakeFailure();
  bool written = connection.Protocol()->WriteHexFile(false, memoryType, file, HIDVorlix4x20::kNoLimit);
  std::string failed = TakeFailure();
  if (!written || !failed.empty()) {
    *why = failed.empty() ? "the write did not complete" : failed;
    return false;
  }
  // The read-back covers exactly the written span. FirstDifference's text becomes why, which is
  // empty when the bytes match.
  std::vector<uint8_t> back = Read(memoryType, start, start + static_cast<uint32_t>(bytes.size()), why);
  if (back.empty()) return false;
  *why = FirstDifference(bytes, back, start);
  return why->empty();
}

void SelfTest::WriteEeprom() {
  if (eeprom.empty()) {
    Skipped("EEPROM write", "its content could not be read, so it could not be restored");
    return;
  }
  std::vector<uint8_t> test(eeprom.size());
  // Inverting every bit makes each test byte differ from the saved one, so a write that changed
  // nothing cannot pass verification.
  for (size_t i = 0; i < test.size(); ++i) test[i] = static_cast<uint8_t>(~eeprom[i]);
  std::string why;
  bool wrote = WriteAndVerify(MEMORY_INTERNAL_EEPROM, 0, test, &why);
  std::string restoreWhy;
  // The restore runs whether or not the test write succeeded. A failed restore is reported first,
  // because the module then holds changed content.
  bool restored = WriteAndVerify(MEMORY_INTERNAL_EEPROM, 0, eeprom, &restoreWhy);
  if (!restored) {
    Failed("EEPROM write", "NOT RESTORED: " + restoreWhy + (wrote ? "" : "; the test write failed too: " + why));
  } else if (!wrote) {
    Failed("EEPROM write", why + " (restored)");
  } else {
    Ok("EEPROM write", "test content written and read back, content restored and verified");
  }
}

void SelfTest::WriteSplash() {
  HIDVorlix4x20& protocol = *connection.Protocol();
  const int32_t budget = SplashBudget(protocol.MaxStxSize());
  if (protocol.MaxStxSize() == 0) {
    Skipped("splash write", "splash sizes unknown");
    return;
  }
  // A valid image of the initialisation records alone, so that a module that stops here
  // still starts.
  SplashEncoder encoder;
  encoder.SetFileNames(SplashEncoder::kInitFileName, TempFile("SplashContent.h"));
  SplashItemVector none;
  SplashImage image = encoder.EncodeSplash(none, budget, false);
  SplashEncoder::WriteHeader(image);
  std::vector<uint8_t> test(image.buffer.begin(), image.buffer.begin() + image.placed);
  // The span read and later restored is the larger of the stored image and the test image, so the
  // test write never touches bytes that the restore does not put back.
  const uint32_t span = std::max<uint32_t>(MemoryLayout::SplashImageBytes(protocol.StxSize()),
                                           static_cast<uint32_t>(test.size()));
  std::string why;
  std::vector<uint8_t> original = Read(MEMORY_SPLASH, 0, span, &why);
  if (original.empty()) {
    Failed("splash write", "the stored splash could not be read first: " + why);
    return;
  }
  bool wrote = WriteAndVerify(MEMORY_SPLASH, 0, test, &why);
  std::string restoreWhy;
  bool restored = WriteAndVerify(MEMORY_SPLASH, 0, original, &restoreWhy);
  // The sizes are asked for again after the splash memory was rewritten.
  protocol.RequestMaxStxSize();
  if (!restored) {
    Failed("splash write", "NOT RESTORED: " + restoreWhy + (wrote ? "" : "; the test write failed too: " + why));
  } else if (!wrote) {
    Failed("splash write", why + " (restored)");
  } else {
    Ok("splash write", "test image written and read back, stored splash restored and verified");
  }
}
