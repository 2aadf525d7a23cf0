/*
 * Configures LevelPopup for backlight items: title "Backlight", kind Brightness, maximum 20.
 */
#include "splash_editor/CPopupBrightness.h"

#include "splash/SplashItem.h"

CPopupBrightness::CPopupBrightness(QWidget* parent) : LevelPopup(parent, "Backlight", Brightness, 20) {}
