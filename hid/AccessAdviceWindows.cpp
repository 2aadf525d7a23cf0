/*
 * Gives the Windows wording of the access advice: close other programs that hold the module,
 * replug it, and if that fails ask about a device policy.
 */
#include "hid/AccessAdvice.h"

const char* AccessAdvice::Clause() {
  return "close other programs that use the module, or ask whether a device policy bars it";
}

const char* AccessAdvice::Steps() {
  return "A module is attached, but Windows does not let this program open it.\n"
         "Close other programs that use the module, then unplug it and plug it in again;\n"
         "if it stays so, ask your administrator whether a device policy blocks it.";
}
