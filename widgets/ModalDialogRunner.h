#pragma once

#include <QDialog>

#include "widgets/DialogRunner.h"

class ModalDialogRunner : public DialogRunner {
 public:
  int Run(QDialog& dialog) override { return Exec(dialog); }

  // Runs the dialog modal to its own window: that window waits for it, while other
  // top-level windows (the virtual module's, with its plug) stay usable. A dialog without
  // a parent holds the whole program.
  static int Exec(QDialog& dialog) {
    if (dialog.parentWidget()) dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
  }
};
