/*
 * Builds a range dialog with From and To boxes and a vertical OK/Cancel box to their right.
 * ShowFields copies the public fromText and toText strings into the boxes, and TakeFields copies
 * them back.
 */
#include "app/CReadMinMax.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "widgets/DialogButtons.h"

CReadMinMax::CReadMinMax(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Read ...");
  fromEdit = new QLineEdit(this);
  toEdit = new QLineEdit(this);
  QDialogButtonBox* buttons =
      DialogButtons::Make(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
  // As the default button, OK is pressed by Enter in either box.
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);

  auto* grid = new QGridLayout(this);
  auto* from = new QLabel("&From:", this);
  from->setBuddy(fromEdit);
  auto* to = new QLabel("&To:", this);
  to->setBuddy(toEdit);
  grid->addWidget(from, 0, 0);
  grid->addWidget(fromEdit, 0, 1);
  grid->addWidget(to, 1, 0);
  grid->addWidget(toEdit, 1, 1);
  // The button box spans both rows in the third column.
  grid->addWidget(buttons, 0, 2, 2, 1);
  grid->setColumnMinimumWidth(1, 140);
}

CReadMinMax::~CReadMinMax() = default;

void CReadMinMax::ShowFields() {
  fromEdit->setText(QString::fromStdString(fromText));
  toEdit->setText(QString::fromStdString(toText));
}

// Text is copied exactly as typed, empty or not, with no trimming.
void CReadMinMax::TakeFields() {
  toText = toEdit->text().toStdString();
  fromText = fromEdit->text().toStdString();
}
