#pragma once

#include <string>

// A level as the window shows it beside its slider: "50 %" for 128 of 255, rounded down.
std::string PercentText(int position, int maximum);
