#pragma once

class QDialog;

// Runs a modal dialog. The windows use exec(); tests fill the dialog's controls and
// accept or reject it instead, so no test blocks on a modal loop.
class DialogRunner {
 public:
  virtual ~DialogRunner() = default;
  // QDialog::Accepted or QDialog::Rejected.
  virtual int Run(QDialog& dialog) = 0;
};
