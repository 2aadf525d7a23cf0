#pragma once

// What a user does when the module is attached but this program may not open it, in the
// words of the system: Linux's hidraw nodes are root's until the udev rule grants them;
// Windows bars a HID device that another program holds for itself or a device policy bars.
class AccessAdvice {
 public:
  // A clause for the end of one line: "the udev rule ... grants access".
  static const char* Clause();
  // Whole lines for a person at a terminal: what is wrong, then what to do.
  static const char* Steps();
};
