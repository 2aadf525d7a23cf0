#pragma once

#include <memory>

#include "hid/HidBackend.h"

// The HID access for real modules on the platform the tool was built for: hidapi's hidraw
// backend on Linux, the HID class services on Windows.
std::unique_ptr<HidBackend> MakePlatformBackend();
