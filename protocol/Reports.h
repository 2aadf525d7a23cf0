#pragma once

#include <cstdint>

#include "hid/ModuleIdentity.h"

// The module's report ids. Byte 0 of every report names it.

// Host to module.
constexpr uint8_t OUT_REPORT_LED_STATE = 0x81;
constexpr uint8_t OUT_REPORT_BACKLIGHT = 0x91;
constexpr uint8_t OUT_REPORT_CONTRAST = 0x92;
constexpr uint8_t OUT_REPORT_LCD_COMMAND = 0x94;
constexpr uint8_t OUT_REPORT_LCD_DATA = 0x95;
constexpr uint8_t OUT_REPORT_SPLASH_START = 0xC1;
constexpr uint8_t HID_REPORT_GET_VERSION_1 = 0xF1;
constexpr uint8_t HID_REPORT_GET_MAX_STX_SIZE = 0xF6;
constexpr uint8_t READ_MEMORY_TYPE_1 = 0xA1;
constexpr uint8_t WRITE_MEMORY_TYPE_1 = 0xA2;
constexpr uint8_t READ_MEMORY_TYPE_2 = 0xA3;
constexpr uint8_t WRITE_MEMORY_TYPE_2 = 0xA4;
constexpr uint8_t READ_MEMORY_TYPE_3 = 0xB3;
constexpr uint8_t WRITE_MEMORY_TYPE_3 = 0xB4;
constexpr uint8_t ERASE_MEMORY_TYPE_3 = 0xB2;
constexpr uint8_t XXXX_REPORT_ERASE_MEMORY = 0xF2;  // flasher mode; 0xB2 in normal mode
constexpr uint8_t XXXX_REPORT_READ_MEMORY = 0xF3;   // flasher mode; 0xB3 in normal mode
constexpr uint8_t XXXX_REPORT_WRITE_MEMORY = 0xF4;  // flasher mode; 0xB4 in normal mode
constexpr uint8_t HID_REPORT_EXIT_KEYBOARD = 0xEF;
constexpr uint8_t HID_REPORT_EXIT_FLASHER = 0xFF;

// Module to host.
constexpr uint8_t HID_ERROR = 0x10;
constexpr uint8_t IN_REPORT_KEYS = 0x11;
constexpr uint8_t IN_REPORT_IR = 0x21;
constexpr uint8_t IN_REPORT_EXT_EE_DATA = 0x31;
constexpr uint8_t IN_REPORT_INT_EE_DATA = 0x32;
constexpr uint8_t KEYBD_REPORT_MEMORY = 0x41;
constexpr uint8_t OUT_REPORT_RELAY_ONOFF = 0xB1;
constexpr uint8_t HID_REPORT_GET_VERSION_2 = 0xF7;

// Module error codes carried by HID_ERROR (byte 2).
enum ModuleError : int32_t {
  MODULE_ERROR_PARAMETER_MISSING = 1,
  MODULE_ERROR_DATA_MISSING = 2,
  MODULE_ERROR_BLOCK_READONLY = 3,
  MODULE_ERROR_BLOCK_NOT_ERASABLE = 4,
  MODULE_ERROR_BLOCK_TOO_BIG = 5,
  MODULE_ERROR_SECTION_OVERFLOW = 6,
  MODULE_ERROR_INVALID_COMMAND_LENGTH = 7,
  MODULE_ERROR_INVALID_DATA_LENGTH = 8,
};

// Results of the memory operations that the tool finds itself (param2 of
// EVENT_OPERATION_FAILED); the protocol object's FailureDetail says more.
constexpr int32_t RESULT_BAD_INPUT = -100;        // bad range, or a file that is not a valid HEX file
constexpr int32_t RESULT_BOOT_LOADER_AREA = -101;  // a firmware file with data below 0x2000: nothing sent
constexpr int32_t RESULT_VERIFY_FAILED = -102;     // the memory does not read back as the file says
constexpr int32_t RESULT_ABORTED = -103;          // stopped by the user between two requests
constexpr int32_t RESULT_MODULE_GONE = -104;      // the module left the bus during the operation
constexpr int32_t RESULT_FILE_NOT_WRITTEN = -1;    // a read's output file cannot be created or written

// Memory types of the memory operations.
enum MemoryType : int32_t {
  MEMORY_FLASH = 0,            // flasher mode
  MEMORY_TYPE_1 = 1,           // normal mode; unused by the tool
  MEMORY_INTERNAL_EEPROM = 2,  // normal mode
  MEMORY_SPLASH = 3,           // normal mode
};
