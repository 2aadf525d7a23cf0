/*
 * Turns a plan's INI text into the file names and firmware version every module gets, then checks
 * those files before any module is touched. Load reads the plan file and hands its text and folder
 * to Parse, which only fills the fields. CheckFiles then opens each named file, runs the flash and
 * EEPROM images through the write planner, and either confirms a splash HEX image or compiles a
 * splash script into a scratch HEX file. Parse alone never touches the files, so a plan is fully
 * checked only when it comes from Load.
 */
#include "provision/ProvisionPlan.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "protocol/HIDVorlix4x20.h"
#include "protocol/HexImage.h"
#include "protocol/HexWritePlan.h"
#include "protocol/MemoryLayout.h"
#include "protocol/MemoryProgrammer.h"
#include "splash/SplashCompiler.h"
#include "splash/SplashImageFile.h"
#include "splash/SplashItemVector.h"
#include "support/FileAccess.h"

namespace {

// Cuts spaces, tabs and carriage returns from both ends ("  a.hex \r" gives "a.hex"); text made
// only of these gives "".
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// As in INI files: ';' or '#' at the start of a line, or after white space, begins a
// comment, so a note may follow a value ("firmware = a.hex   ; the release").
std::string WithoutComment(const std::string& line) {
  // A ';' or '#' inside a word is kept: "a;b.hex" and "x#1" stay whole, while "a.hex ;b" is cut to
  // "a.hex ".
  for (size_t i = 0; i < line.size(); ++i) {
    if ((line[i] == ';' || line[i] == '#') && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// An absolute path, or any path when there is no base folder, is only normalised; otherwise it is
// joined to the base first, so "../fw/a.hex" under "plans/line3" gives "plans/fw/a.hex".
std::string Resolve(const std::string& value, const std::string& baseFolder) {
  const std::filesystem::path path = FileAccess::PathOf(value);
  if (path.is_absolute() || baseFolder.empty()) return FileAccess::NameOf(path.lexically_normal());
  return FileAccess::NameOf((FileAccess::PathOf(baseFolder) / path).lexically_normal());
}

bool Readable(const std::string& fileName, std::string* error) {
  // The directory test comes first so the message says it is a directory, whatever opening one
  // would do.
  if (FileAccess::IsDirectory(fileName)) {
    *error = "Cannot read " + fileName + ": Is a directory";
    return false;
  }
  FILE* file = FileAccess::Open(fileName, "rb");
  if (!file) {
    *error = "Cannot read " + fileName + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(file);
  return true;
}

// Readable runs first, so an unreadable file is reported as that and not as bad HEX.
bool ValidHex(const std::string& fileName, std::string* error) {
  if (!Readable(fileName, error)) return false;
  std::string problem;
  const int check = ValidateHexFile(fileName, nullptr, &problem);
  if (check == 0) return true;
  // The reason in the words the single commands use ("line 3: checksum is 64, expected 63").
  *error = fileName + " is not a valid Intel HEX file: " + (check == kHexNoData ? "it holds no data" : problem);
  return false;
}

}  // namespace

// Each part must be one to three digits, so stoi never sees an empty, signed or overlong piece;
// "256.0" passes the digit test and is refused by the range check, and "1.2.3" fails because its
// second piece holds a dot.
std::optional<ProvisionPlan::Version> ProvisionPlan::ParseVersion(const std::string& text) {
  const size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return std::nullopt;
  int parts[2] = {0, 0};
  const std::string pieces[2] = {text.substr(0, dot), text.substr(dot + 1)};
  for (int i = 0; i < 2; ++i) {
    if (pieces[i].size() > 3 || pieces[i].find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    parts[i] = std::stoi(pieces[i]);
    if (parts[i] > 255) return std::nullopt;
  }
  return Version{parts[0], parts[1]};
}

// Pads each part to two digits: (1, 3) gives "01.03", (12, 0) gives "12.00".
std::string ProvisionPlan::VersionText(int major, int minor) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d", major, minor);
  return text;
}

// Starting from an empty plan means a failed or repeated parse keeps no value from an earlier one.
bool ProvisionPlan::Parse(const std::string& text, const std::string& baseFolder, std::string* error) {
  *this = ProvisionPlan();
  std::istringstream in(text);
  bool inSection = false;
  bool seenSection = false;
  int lineNumber = 0;
  // Every error inside the loop carries the number of the line being read, counting from 1 and
  // including blank and comment lines.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  bool given[4] = {false, false, false, false};
  for (std::string raw; std::getline(in, raw);) {
    ++lineNumber;
    const std::string line = Trim(WithoutComment(raw));
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fail("a section header ends with ']'");
      const std::string name = Trim(line.substr(1, line.size() - 2));
      if (name != "provision") return fail("unknown section [" + name + "]; the plan's section is [provision]");
      if (seenSection) return fail("[provision] appears twice");
      inSection = seenSection = true;
      continue;
    }
    const size_t equals = line.find('=');
    // A line without '=' is reported as such even before the section, ahead of the "keys belong"
    // error.
    if (equals == std::string::npos) return fail("expected key = value, not '" + line + "'");
    if (!inSection) return fail("keys belong in the [provision] section");
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    static const char* const kKeys[] = {"firmware", "firmware-version", "eeprom", "splash"};
    int index = -1;
    for (int i = 0; i < 4; ++i) {
      if (key == kKeys[i]) index = i;
    }
    if (index < 0) return fail("unknown key '" + key + "' (known: firmware, firmware-version, eeprom, splash)");
    // The duplicate test comes before the empty test, so a key given twice is reported as twice
    // even when the second has no value.
    if (given[index]) return fail("'" + key + "' is given twice");
    given[index] = true;
    if (value.empty()) return fail("'" + key + "' needs a value");
    switch (index) {
      case 0: firmware = Resolve(value, baseFolder); break;
      case 1:
        firmwareVersion = ParseVersion(value);
        if (!firmwareVersion) return fail("firmware-version takes MAJOR.MINOR such as 1.03, not '" + value + "'");
        break;
      case 2: eeprom = Resolve(value, baseFolder); break;
      default: splash = Resolve(value, baseFolder); break;
    }
  }
  // Neither error has a line number, since both are about the whole text; an empty text fails
  // here.
  if (!seenSection) {
    *error = "no [provision] section";
    return false;
  }
  if (firmwareVersion && firmware.empty()) {
    *error = "firmware-version is given without firmware";
    return false;
  }
  return true;
}

// The directory test only names the reason when the stream opened anyway; otherwise the message
// takes errno from the failed open.
bool ProvisionPlan::Load(const std::string& planPath, std::string* error) {
  std::ifstream file(FileAccess::PathOf(planPath), std::ios::binary);
  if (!file || FileAccess::IsDirectory(planPath)) {
    *error = "Cannot read the plan " + planPath + (file ? ": Is a directory" : ": " + std::string(std::strerror(errno)));
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::string why;
  // Relative paths in the plan are taken from the plan's own folder; for a bare "line3.ini" the
  // parent is empty and Resolve leaves them relative to the working directory.
  const std::string folder = FileAccess::NameOf(FileAccess::PathOf(planPath).parent_path());
  if (!Parse(text.str(), folder, &why)) {
    *error = planPath + ": " + why;
    return false;
  }
  return CheckFiles(error);
}

bool ProvisionPlan::CheckFiles(std::string* error) {
  // The same check the write makes, now, before any module is touched.
  const struct {
    const std::string& file;
    int32_t memoryType;
  } images[] = {{firmware, MEMORY_FLASH}, {eeprom, MEMORY_INTERNAL_EEPROM}};
  for (const auto& image : images) {
    if (image.file.empty()) continue;
    if (!ValidHex(image.file, error)) return false;
    const MemoryLayout& memory = *MemoryLayout::For(image.memoryType);
    HexWritePlan plan;
    std::string why;
    // The plan is made for window 0 with no size limit, the same planner the write uses, so a file
    // it would refuse is refused here.
    const int32_t refused = MemoryProgrammer::Plan(memory, MemoryProgrammer::WindowFor(memory, 0), image.file,
                                                   HIDVorlix4x20::kNoLimit, plan, &why);
    if (refused == RESULT_BOOT_LOADER_AREA) {
      char at[16];
      // The lowest address outside the allowed area is shown as in the message below, e.g. 0x1F00
      // becomes "x1F00".
      std::snprintf(at, sizeof at, "x%04llX", static_cast<unsigned long long>(*plan.LowestOutside()));
      *error = image.file + " holds data at " + at + ", inside the boot loader's area; a firmware file starts at x2000";
      return false;
    }
    if (refused != 0) {
      *error = image.file + ": " + why;
      return false;
    }
  }
  if (!splash.empty() && SplashCompiler::IsSource(splash)) {
    // A script is compiled against the largest budget any module allows; a module with less room
    // refuses it when its turn comes.
    if (!Readable(splash, error)) return false;
    // Compiled once for every module; each module's budget is checked when it is reached.
    SplashEncoder encoder;
    const SplashCompiler::Output compiled =
        SplashCompiler::CompileFile(splash, SplashCompiler::kLargestBudget, encoder);
    if (!compiled.ok) {
      *error = compiled.problem;
      return false;
    }
    // A name of its own for each plan: another plan in this process keeps its file.
    static std::atomic<int> plans{0};
    // The counter makes the name differ for each plan that compiles a script in this process
    // ("splash-1.hex", "splash-2.hex", ...).
    compiledSplash = std::make_shared<ScratchFile>("splash-" + std::to_string(++plans) + ".hex");
    if (!WriteHexImage(32, compiledSplash->Name(), compiled.image.data(),
                       static_cast<uint32_t>(compiled.image.size()))) {
      *error = "Cannot write the image of " + splash + " to " + compiledSplash->Name();
      return false;
    }
    // The size recorded is that of the compiled image, not of the script file.
    splashSize = static_cast<uint32_t>(compiled.image.size());
  } else if (!splash.empty()) {
    if (!Readable(splash, error)) return false;
    SplashImageFile image;
    SplashItemVector items;
    // The module's budget is checked per module; here only that the file is an image, with
    // the reason 'splash upload' gives.
    if (!image.Load(splash)) {
      *error = splash + " is not a valid Intel HEX file: " + image.Problem();
      return false;
    }
    if (std::string why = image.NotAnImage(splash); !why.empty()) {
      *error = why;
      return false;
    }
    // The limit passed is one byte above the image's own size, so only the image's content, never
    // its length, can fail this decode.
    if (!image.Decode(items, static_cast<int32_t>(image.Size() + 1))) {
      *error = splash + " is not a splash image (as the splash editor writes splash_write.hex)";
      return false;
    }
    splashSize = image.Size();
  }
  return true;
}
