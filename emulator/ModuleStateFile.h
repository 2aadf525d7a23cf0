#pragma once

#include <string>

#include "emulator/ModuleFirmware.h"

// The virtual module's state as a text file, so that successive runs of a program see one
// and the same module: mode, memories, display, LEDs, backlight and contrast.
//
// Format: a first line "vorlix4x20-module-state 1", then one "key value..." line each;
// memories as "memory <name> <address> <hex bytes>" lines of 64 bytes, erased (0xFF)
// lines left out. Unknown keys are an error, so a file of another kind is never half read.
class ModuleStateFile {
 public:
  // On failure *problem (when given) says why, in the system's words ("cannot write
  // m.state: No space left on device").
  static bool Save(const ModuleFirmware& firmware, const std::string& path,
                   std::string* problem = nullptr);
  // On failure the firmware is left as it was, and *problem (when given) says why: the
  // system's reason ("cannot open m.state: Permission denied") or the line and what is
  // wrong with it ("bad.state, line 3: unknown key 'colour'").
  static bool Load(ModuleFirmware& firmware, const std::string& path,
                   std::string* problem = nullptr);
};
