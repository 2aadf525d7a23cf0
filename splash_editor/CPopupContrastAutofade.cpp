/*
 * Sets up contrast autofading as a FadePopup with a maximum of 255 and at most 256 steps.
 */
#include "splash_editor/CPopupContrastAutofade.h"

#include "splash/SplashItem.h"

CPopupContrastAutofade::CPopupContrastAutofade(QWidget* parent)
    : FadePopup(parent, "Contrast autofading", Contrast, 255, 256) {}
