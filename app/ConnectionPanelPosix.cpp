/*
 * The POSIX permission hint: install the packaged udev rule, then replug the module.
 */
#include "app/ConnectionPanel.h"

const char* ConnectionPanel::PermissionHint() {
  return "A module is attached, but this user may not open it.\n"
         "Install the udev rule packaging/70-vorlix4x20.rules into /etc/udev/rules.d/,\n"
         "then unplug the module and plug it in again.";
}
