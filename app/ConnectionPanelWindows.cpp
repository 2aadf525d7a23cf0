#include "app/ConnectionPanel.h"

// Windows refuses a HID device to a program when another one holds it for itself or a
// device policy bars it; it has no udev rules.
const char* ConnectionPanel::PermissionHint() {
  return "A module is attached, but Windows does not let this program open it.\n"
         "Close other programs that use the module, then unplug it and plug it in again;\n"
         "if it stays so, ask your administrator whether a device policy blocks it.";
}
