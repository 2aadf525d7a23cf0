#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Numbers and addresses as people type them: "x2000", "0x2000" and "0X2000" are
// hexadecimal, "8192" decimal. Anything else (empty, signs, spaces, trailing letters, more
// than 32 bits) is no number.
std::optional<uint32_t> ParseNumber(const std::string& text);

// The forms ParseNumber accepts, for a message: "x2000, 0x2000, 0X2000 or 8192".
const char* NumberForms();

// Why start..end (end exclusive) is no range, for the line under the message: "start
// 0x6000 is not below end 0x2000 (addresses as x2000, 0x2000, 0X2000 or 8192)". Empty
// when start is below end.
std::string RangeProblem(uint32_t start, uint32_t end);
