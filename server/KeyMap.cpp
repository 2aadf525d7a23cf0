/*
 * Parses a comma-separated key setting into two maps: module key numbers 1..8 and infrared codes
 * 0..255, each mapped to a key name. Parse fills fresh maps and moves them in only after every
 * entry has passed, so a bad setting leaves the previous mapping as it was. The constructor loads
 * kDefault.
 */
#include "server/KeyMap.h"

#include <charconv>
#include <sstream>

namespace {

// Accepts decimal or a 0x/0X hexadecimal prefix. The whole text must be consumed and must not be
// empty, so "12a", "" and "0x" fail, and so does a leading '+'.
bool ParseNumber(const std::string& text, int& value) {
  int base = 10;
  size_t start = 0;
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    base = 16;
    start = 2;
  }
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, value, base);
  return error == std::errc() && end == last && first != last;
}

}  // namespace

KeyMap::KeyMap() { Parse(kDefault, nullptr); }

bool KeyMap::Parse(const std::string& setting, std::string* error) {
  std::map<int, std::string> newKeys;
  std::map<uint8_t, std::string> newInfrared;
  std::istringstream in(setting);
  // Empty entries, such as the one in "1=A,,2=B", are skipped. A later duplicate overwrites an
  // earlier one, so "1=A,1=B" maps 1 to B.
  for (std::string entry; std::getline(in, entry, ',');) {
    if (entry.empty()) continue;
    const size_t equals = entry.find('=');
    const std::string what = entry.substr(0, equals);
    const std::string name = equals == std::string::npos ? "" : entry.substr(equals + 1);
    // A missing '=', an empty name or a space in the name rejects the whole setting.
    if (name.empty() || name.find(' ') != std::string::npos) {
      if (error) *error = "'" + entry + "' needs the form KEY=NAME";
      return false;
    }
    int number = 0;
    if (what.rfind("ir:", 0) == 0) {
      if (!ParseNumber(what.substr(3), number) || number < 0 || number > 255) {
        if (error) *error = "'" + what + "': an infrared code is ir:0..255 (ir:0x16 in hexadecimal)";
        return false;
      }
      newInfrared[static_cast<uint8_t>(number)] = name;
    } else {
      if (!ParseNumber(what, number) || number < 1 || number > 8) {
        if (error) *error = "'" + what + "': the module's keys are 1..8";
        return false;
      }
      newKeys[number] = name;
    }
  }
  keys = std::move(newKeys);
  infrared = std::move(newInfrared);
  return true;
}

std::optional<std::string> KeyMap::ForKey(int key) const {
  auto found = keys.find(key);
  if (found == keys.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> KeyMap::ForInfrared(uint8_t code) const {
  auto found = infrared.find(code);
  if (found == infrared.end()) return std::nullopt;
  return found->second;
}
