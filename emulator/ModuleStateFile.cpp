/*
 * Saves a module firmware's state to a line-based text file and loads it back. The first line
 * holds a fixed marker and a format version, and each later line is a key with its values. Memory
 * contents go out as uppercase hex in 64-byte pieces, and fully erased pieces are left out. Load
 * parses into a copy of the firmware whose memories start erased, so omitted pieces come back as
 * 0xFF. The copy is assigned back only after every line has parsed, and any failure names the file
 * and the line.
 */
#include "emulator/ModuleStateFile.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "support/FileAccess.h"
#include "support/SaveFile.h"

namespace {
constexpr const char* kMagic = "vorlix4x20-module-state";
constexpr int kVersion = 1;
constexpr uint32_t kLineBytes = 64;

std::string Hex(const uint8_t* data, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    // Uppercase, high nibble first: 0x3C becomes "3C".
    text += digits[data[i] >> 4];
    text += digits[data[i] & 0x0F];
  }
  return text;
}

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Lowercase digits are accepted on load, though Save writes uppercase.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unhex(const std::string& text, std::vector<uint8_t>& out) {
  // Odd-length text fails; empty text gives an empty vector and succeeds.
  if (text.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = Nibble(text[i]);
    int low = Nibble(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return true;
}

void SaveMemory(std::ostream& out, const char* name, const ModuleMemory& memory) {
  const std::vector<uint8_t>& bytes = memory.Bytes();
  // The address is written in decimal, and the 1024-byte splash memory yields at most 16 lines.
  // std::min handles a final piece shorter than 64 bytes.
  for (uint32_t a = 0; a < bytes.size(); a += kLineBytes) {
    uint32_t n = std::min<uint32_t>(kLineBytes, static_cast<uint32_t>(bytes.size()) - a);
    bool erased = true;
    for (uint32_t i = 0; i < n; ++i) erased = erased && bytes[a + i] == 0xFF;
    if (!erased) out << "memory " << name << ' ' << a << ' ' << Hex(&bytes[a], n) << '\n';
  }
}

ModuleMemory* MemoryNamed(ModuleFirmware& firmware, const std::string& name) {
  if (name == "flash") return &firmware.Flash();
  if (name == "eeprom") return &firmware.Eeprom();
  if (name == "splash") return &firmware.Splash();
  // Any other name returns null, which Load reports as a bad value.
  return nullptr;
}

bool ReadBool(std::istream& in, bool& value) {
  int v = 0;
  // Only 0 and 1 are accepted, the digits Save writes for bools.
  if (!(in >> v) || (v != 0 && v != 1)) return false;
  value = v != 0;
  return true;
}
}  // namespace

bool ModuleStateFile::Save(const ModuleFirmware& firmware, const std::string& path,
                           std::string* problem) {
  std::ostringstream out;
  const DisplayController::State& d = firmware.Display().GetState();
  out << kMagic << ' ' << kVersion << '\n';
  out << "mode " << (firmware.Flasher() ? "flasher" : "normal") << '\n';
  out << "leds " << int{firmware.leds} << '\n';
  out << "backlight " << firmware.backlight << '\n';
  out << "contrast " << firmware.contrast << '\n';
  out << "display " << d.displayOn << ' ' << d.cursorOn << ' ' << d.blinkOn << '\n';
  out << "entry " << d.increment << ' ' << d.shiftOnWrite << '\n';
  out << "function " << int{d.functionSet} << '\n';
  out << "address " << int{d.address} << ' ' << d.cgramSelected << '\n';
  out << "shift " << d.shift << '\n';
  out << "ddram " << Hex(d.ddram.data(), d.ddram.size()) << '\n';
  out << "cgram " << Hex(d.cgram.data(), d.cgram.size()) << '\n';
  SaveMemory(out, "flash", firmware.Flash());
  SaveMemory(out, "eeprom", firmware.Eeprom());
  SaveMemory(out, "splash", firmware.Splash());
  // Whole or not at all: a reader never sees half a module, a failure leaves the last one.
  const std::string text = out.str();
  SaveFile file(path);
  // Open, Write and Commit run in order and stop at the first failure. problem is filled only in
  // that case, and only when a pointer is given.
  if (file.Open() && file.Write(text.data(), text.size()) && file.Commit()) return true;
  if (problem) *problem = file.Problem();
  return false;
}

bool ModuleStateFile::Load(ModuleFirmware& firmware, const std::string& path,
                           std::string* problem) {
  std::string ignored;
  // why refers to the caller's string, or to a local one when none is given, so the code below can
  // assign to it unconditionally.
  std::string& why = problem ? *problem : ignored;
  // The system's reason: a file that cannot be opened is a directory, missing or barred.
  if (why = FileAccess::ReadProblem(path); !why.empty()) return false;
  std::ifstream in(FileAccess::PathOf(path));
  if (!in) {
    why = FileAccess::Describe("open", path, errno);
    return false;
  }
  std::string magic;
  int version = 0;
  std::string first;
  std::getline(in, first);
  std::istringstream head(first);
  // Any other marker or version is refused before anything is changed.
  if (!(head >> magic >> version) || magic != kMagic || version != kVersion) {
    why = path + ", line 1: not a virtual module's state (\"" + kMagic + " " +
          std::to_string(kVersion) + "\" expected)";
    return false;
  }

  // Parsing works on a copy: the firmware passed in stays as it was unless the whole file parses.
  ModuleFirmware loaded = firmware;
  // Put is used to erase because it ignores the read-only boot block. Memory lines then overlay
  // this erased state, matching Save's omission of erased pieces.
  for (ModuleMemory* memory : {&loaded.Flash(), &loaded.Eeprom(), &loaded.Splash()})
    memory->Put(0, std::vector<uint8_t>(memory->Size(), 0xFF));
  // The display state starts from the current one, so display keys missing from the file keep
  // their current values.
  DisplayController::State d = loaded.Display().GetState();

  std::string line;
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    bool ok = true;
    if (key == "mode") {
      std::string mode;
      fields >> mode;
      ok = mode == "normal" || mode == "flasher";
      // The flag is set even when the value is bad; a bad value only touches the copy, which is
      // discarded on return.
      loaded.SetFlasher(mode == "flasher");
    } else if (key == "leds" || key == "backlight" || key == "contrast" || key == "function" || key == "shift") {
      int value = 0;
      ok = static_cast<bool>(fields >> value) && value >= 0 && value <= 255;
      if (key == "leds") loaded.leds = static_cast<uint8_t>(value);
      // Values from 0 to 255 pass the check, then the backlight is clamped to 20: 30 loads as 20.
      if (key == "backlight") loaded.backlight = std::min(value, 20);
      if (key == "contrast") loaded.contrast = value;
      if (key == "function") {
        d.functionSet = static_cast<uint8_t>(value);
        // twoLines is not saved but derived from bit 0x08 of the function value: 0x38 sets it and
        // 0x30 clears it.
        d.twoLines = (value & 0x08) != 0;
      }
      if (key == "shift") d.shift = value;
    } else if (key == "display") {
      ok = ReadBool(fields, d.displayOn) && ReadBool(fields, d.cursorOn) && ReadBool(fields, d.blinkOn);
    } else if (key == "entry") {
      ok = ReadBool(fields, d.increment) && ReadBool(fields, d.shiftOnWrite);
    } else if (key == "address") {
      int value = 0;
      // The address must be below 128 and must be followed by the CGRAM flag.
      ok = static_cast<bool>(fields >> value) && value >= 0 && value < 128 && ReadBool(fields, d.cgramSelected);
      d.address = static_cast<uint8_t>(value);
    } else if (key == "ddram" || key == "cgram") {
      std::string text;
      std::vector<uint8_t> bytes;
      ok = static_cast<bool>(fields >> text) && Unhex(text, bytes);
      if (ok && key == "ddram") {
        // The hex must hold exactly as many bytes as the array; shorter or longer data is refused.
        ok = bytes.size() == d.ddram.size();
        if (ok) std::copy(bytes.begin(), bytes.end(), d.ddram.begin());
      } else if (ok) {
        ok = bytes.size() == d.cgram.size();
        if (ok) std::copy(bytes.begin(), bytes.end(), d.cgram.begin());
      }
    } else if (key == "memory") {
      std::string name, text;
      uint32_t address = 0;
      std::vector<uint8_t> bytes;
      ok = static_cast<bool>(fields >> name >> address >> text) && Unhex(text, bytes);
      ModuleMemory* memory = MemoryNamed(loaded, name);
      // The piece must fit: its address below Size and its bytes no more than what remains, so 64
      // bytes at 1000 in the 1024-byte splash fail. A later line for the same range overwrites an
      // earlier one.
      ok = ok && memory && address < memory->Size() && bytes.size() <= memory->Size() - address;
      if (ok) memory->Put(address, bytes);
    } else {
      // An unknown key aborts the load rather than being skipped.
      why = path + ", line " + std::to_string(number) + ": unknown key '" + key + "'";
      return false;
    }
    if (!ok) {
      why = path + ", line " + std::to_string(number) + ": a bad value for '" + key + "'";
      return false;
    }
  }
  // End of file ends the loop normally; only a stream error is reported.
  if (in.bad()) {
    why = FileAccess::Describe("read", path, errno);
    return false;
  }
  // The display state goes into the copy first, then the copy replaces the firmware in one
  // assignment.
  loaded.Display().SetState(d);
  firmware = loaded;
  return true;
}
