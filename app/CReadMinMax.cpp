#include "app/CReadMinMax.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CReadMinMax::CReadMinMax(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Read ...");
  fromEdit = new QLineEdit(this);
  toEdit = new QLineEdit(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("From:", this), 0, 0);
  grid->addWidget(fromEdit, 0, 1);
  grid->addWidget(new QLabel("To:", this), 1, 0);
  grid->addWidget(toEdit, 1, 1);
  grid->addWidget(buttons, 0, 2, 2, 1);
  grid->setColumnMinimumWidth(1, 140);
}

CReadMinMax::~CReadMinMax() = default;

void CReadMinMax::ShowFields() {
  fromEdit->setText(QString::fromStdString(fromText));
  toEdit->setText(QString::fromStdString(toText));
}

void CReadMinMax::TakeFields() {
  toText = toEdit->text().toStdString();
  fromText = fromEdit->text().toStdString();
}
