#pragma once

#include <cstdint>

// Address texts of the range dialogs: "x2000" is hexadecimal, "8192" decimal, "" is 0.
// Reading stops at the first character that does not belong to the number.
int32_t ParseNumber(const char* text);
