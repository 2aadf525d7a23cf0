#pragma once

#include <QDialog>

#include "widgets/DialogRunner.h"

class ModalDialogRunner : public DialogRunner {
 public:
  int Run(QDialog& dialog) override { return dialog.exec(); }
};
