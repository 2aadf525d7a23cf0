#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "support/ScratchFile.h"

// What every module of a provisioning run receives, read from a small INI file:
//
//   [provision]
//   firmware = firmware.hex      ; HEX file for the flash
//   firmware-version = 1.03      ; the version that file holds
//   eeprom = settings.hex        ; HEX file for the internal EEPROM
//   splash = splash_write.hex    ; splash image as the splash editor writes it,
//                                ; or a splash script (boot.splash), compiled once
//
// Every key is optional; relative paths are taken from the plan's folder. Lines starting
// with ';' or '#' are comments. Anything else is an error, so that a typing mistake is
// not silently a plan that does less.
class ProvisionPlan {
 public:
  struct Version {
    int major = 0;
    int minor = 0;
    bool operator==(const Version&) const = default;
  };

  // Reads and checks the plan and the files it names (readable, valid HEX, a firmware
  // that stays out of the boot loader's area, a splash image that decodes). False with a
  // message naming the plan's line or the file and the reason.
  bool Load(const std::string& planPath, std::string* error);
  // The same from text; paths relative to baseFolder. Files are not checked.
  bool Parse(const std::string& text, const std::string& baseFolder, std::string* error);

  const std::string& Firmware() const { return firmware; }
  const std::optional<Version>& FirmwareVersion() const { return firmwareVersion; }
  const std::string& Eeprom() const { return eeprom; }
  const std::string& Splash() const { return splash; }
  // The HEX image the modules get: the splash file itself, or the image a script
  // compiled to (a file of the program's own while the plan lives).
  const std::string& SplashImage() const {
    return compiledSplash ? compiledSplash->Name() : splash;
  }
  // Size in bytes of the splash image (checked by Load).
  uint32_t SplashSize() const { return splashSize; }

  // "1.03" and "01.03" are major 1, minor 3; each part 0..255.
  static std::optional<Version> ParseVersion(const std::string& text);
  // "01.03", as the module's version is shown elsewhere.
  static std::string VersionText(int major, int minor);

 private:
  bool CheckFiles(std::string* error);

  std::string firmware;
  std::optional<Version> firmwareVersion;
  std::string eeprom;
  std::string splash;
  uint32_t splashSize = 0;
  // Shared by the plan's copies; the file goes with the last of them.
  std::shared_ptr<ScratchFile> compiledSplash;
};
