/*
 * Configures FadePopup for backlight fades: title, kind Brightness, 20 levels, 20 steps.
 */
#include "splash_editor/CPopupBrightnessAutofade.h"

#include "splash/SplashItem.h"

CPopupBrightnessAutofade::CPopupBrightnessAutofade(QWidget* parent)
    : FadePopup(parent, "Backlight autofading", Brightness, 20, 20) {}
