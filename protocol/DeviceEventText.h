#pragma once

#include <cstdint>
#include <string>

// The texts shown for device events, by the main window and the command-line companion:
// results of memory operations, their progress, and the title with the firmware version.
class DeviceEventText {
 public:
  // Text for EVENT_OPERATION_DONE of the given operation.
  static std::string Completion(int32_t operation);
  // Text for EVENT_OPERATION_FAILED, with the module's error name appended when the
  // result carries one.
  static std::string Failure(int32_t operation, uint32_t result);
  // The failure text with the protocol object's FailureDetail on a line of its own below.
  static std::string WithDetail(const std::string& text, const std::string& detail);
  // " (Block too big)" and its siblings for a module error result; empty otherwise.
  static std::string ModuleErrorSuffix(uint32_t result);
  // "Erasing 7 from 255" and its siblings for the progress codes 1..3; empty otherwise.
  static std::string Progress(int32_t code, int32_t total, uint32_t current);
  // "QDX-PANEL-20 ver:01.02"; a version that has not arrived yet is being read, and says so.
  static constexpr const char* kVersionReading = "reading ...";
  static std::string VersionTitle(const std::string& product, int32_t major, int32_t minor);
  // Why a module asked to start its firmware came back in flasher mode; the caller adds
  // how to write a firmware with its own controls.
  static std::string NoFirmware();
};
