#pragma once

#include <cstdint>

// The module's identity: the one place that says what the module looks like on
// the bus. The virtual module presents itself with these values and every
// search matches them; both reach it from below.
constexpr uint16_t MODULE_VENDOR_ID = 0x04D8;
constexpr uint16_t MODULE_PRODUCT_ID_NORMAL = 0xC001;
constexpr uint16_t MODULE_PRODUCT_ID_FLASHER = 0xF001;
constexpr const char *MODULE_MANUFACTURER = "KORVATH CO";
constexpr const char *MODULE_PRODUCT = "QDX-PANEL-20";
constexpr const char *MODULE_FLASHER_PRODUCT = "QDX-PANEL-20 Flasher";

// Interface types: the command interface (in flasher mode the only one), the
// 3/2 interface nothing opens, the input-only interface of the normal mode.
constexpr int MODULE_COMMAND_INTERFACE = 0;
constexpr int MODULE_SMALL_INTERFACE = 1;
constexpr int MODULE_INPUT_INTERFACE = 2;

// Report lengths as the HID capabilities count them (input / output).
constexpr int MODULE_NORMAL_REPORT_LENGTH = 64;
constexpr int MODULE_FLASHER_REPORT_LENGTH = 37;
constexpr int MODULE_SMALL_INPUT_LENGTH = 3;
constexpr int MODULE_SMALL_OUTPUT_LENGTH = 2;
