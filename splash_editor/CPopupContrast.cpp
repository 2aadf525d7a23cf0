/*
 * Sets up the contrast popup as a LevelPopup titled "Contrast" with a top of 255.
 */
#include "splash_editor/CPopupContrast.h"

#include "splash/SplashItem.h"

CPopupContrast::CPopupContrast(QWidget* parent) : LevelPopup(parent, "Contrast", Contrast, 255) {}
