/*
 * Builds the hidapi backend, reading the default sysfs location for hidraw nodes.
 */
#include "hid/PlatformBackend.h"

#include "hid/HidapiBackend.h"

std::unique_ptr<HidBackend> MakePlatformBackend() { return std::make_unique<HidapiBackend>(); }
