/*
 * Gives the Linux wording of the access advice: both the clause and the terminal steps point at
 * the udev rule packaging/70-vorlix4x20.rules and at how to install and load it.
 */
#include "hid/AccessAdvice.h"

const char* AccessAdvice::Clause() { return "the udev rule packaging/70-vorlix4x20.rules grants access"; }

const char* AccessAdvice::Steps() {
  return "A module is attached, but this user may not open it: its hidraw device is root's.\n"
         "Install the udev rule packaging/70-vorlix4x20.rules into /etc/udev/rules.d/ (an install\n"
         "with 'sudo cmake --install' puts it into /usr/lib/udev/rules.d/), run\n"
         "'sudo udevadm control --reload-rules', then unplug the module and plug it in again.";
}
