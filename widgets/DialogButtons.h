#pragma once

#include <QDialogButtonBox>

class QDialog;

// A dialog's OK, Cancel or Close buttons, wired to accept and reject. Their texts carry
// the same mnemonics (&OK, &Cancel, &Close) whatever the desktop theme gives them, so a
// dialog's own mnemonics can keep clear of them everywhere.
class DialogButtons {
 public:
  static QDialogButtonBox* Make(QDialog* dialog, QDialogButtonBox::StandardButtons which,
                                Qt::Orientation orientation = Qt::Horizontal);
};
