/*
 * Runs each dialog in Qt's modal loop and returns its result code.
 */
#pragma once

#include <QDialog>

#include "splash_editor/DialogRunner.h"

class ModalDialogRunner : public DialogRunner {
 public:
  int Run(QDialog& dialog) override { return dialog.exec(); }
};
