#pragma once

#include <cstdint>

// The module's identity.
constexpr uint16_t MODULE_VENDOR_ID = 0x04D8;
constexpr uint16_t MODULE_PRODUCT_ID_NORMAL = 0xC001;
constexpr uint16_t MODULE_PRODUCT_ID_FLASHER = 0xF001;
constexpr const char* MODULE_MANUFACTURER = "KORVATH CO";
constexpr const char* MODULE_PRODUCT = "QDX-PANEL-20";
constexpr const char* MODULE_FLASHER_PRODUCT = "QDX-PANEL-20 Flasher";
