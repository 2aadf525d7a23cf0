/*
 * Creates a button box owned by the dialog, gives whichever of OK, Cancel and Close it holds a
 * fixed text, and ties accepted and rejected to the dialog's accept and reject.
 */
#include "widgets/DialogButtons.h"

#include <QDialog>
#include <QPushButton>

QDialogButtonBox* DialogButtons::Make(QDialog* dialog, QDialogButtonBox::StandardButtons which,
                                      Qt::Orientation orientation) {
  auto* box = new QDialogButtonBox(which, orientation, dialog);
  const std::pair<QDialogButtonBox::StandardButton, const char*> texts[] = {
      {QDialogButtonBox::Ok, "&OK"},
      {QDialogButtonBox::Cancel, "&Cancel"},
      {QDialogButtonBox::Close, "&Close"}};
  for (const auto& [button, text] : texts) {
    // button() is null for kinds not in which, so only buttons the box holds are relabelled.
    if (QPushButton* shown = box->button(button)) shown->setText(text);
  }
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}
