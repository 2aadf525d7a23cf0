#include "app/ConnectionPanel.h"

#include "hid/AccessAdvice.h"

// Windows' advice is short enough for the panel as the command line gives it.
const char* ConnectionPanel::PermissionHint() { return AccessAdvice::Steps(); }
