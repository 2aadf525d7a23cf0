/*
 * Builds the page around a single splash editor child, laid out with no margins so that it fills
 * the page.
 */
#include "splash_editor/CCardSplash.h"

#include <QVBoxLayout>

#include "splash_editor/CSplashDialog.h"

CCardSplash::CCardSplash(CardHost& host, QWidget* parent) : QWidget(parent) {
  splashEditor = new CSplashDialog(host, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splashEditor);
}

CCardSplash::~CCardSplash() = default;
