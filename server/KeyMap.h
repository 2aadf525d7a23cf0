#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// Which client-protocol key name a key of the module or an infrared code stands for. The
// setting is a list like "1=Escape,2=Up,3=Down,4=Enter,ir:0x16=Up": module keys by number
// (1..8), infrared codes by their first byte.
class KeyMap {
 public:
  static constexpr const char* kDefault = "1=Escape,2=Up,3=Down,4=Enter,5=Left,6=Right,7=F1,8=F2";

  KeyMap();  // the default setting
  // False with a reason for a malformed setting; the map is then unchanged.
  bool Parse(const std::string& setting, std::string* error);
  std::optional<std::string> ForKey(int key) const;
  std::optional<std::string> ForInfrared(uint8_t code) const;

 private:
  std::map<int, std::string> keys;
  std::map<uint8_t, std::string> infrared;
};
