/*
 * Builds the compare dialog and keeps its public fields (strings, and ints used as 0 or 1) in step
 * with the controls: ShowFields copies the fields into the controls and TakeFields copies the
 * controls back. Each handler first takes the fields, so that text typed into any box is kept,
 * then changes one field and shows them all again. The constructor ends with ShowFields, so the
 * controls open on the fields' starting values.
 */
#include "app/CCompareDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/CCardFlash.h"
#include "support/Prompter.h"

namespace {

// A label whose mnemonic takes the focus to its box.
QLabel* Buddy(const char* text, QWidget* box) {
  // The label gets the box's parent, so the box must already have one; every box here is created
  // with the dialog as its parent.
  auto* label = new QLabel(text, box->parentWidget());
  label->setBuddy(box);
  return label;
}

}  // namespace

CCompareDlg::CCompareDlg(Prompter& prompts, QWidget* parent) : QDialog(parent), prompts(prompts) {
  setWindowTitle("Compare");
  fromEdit = new QLineEdit(this);
  toEdit = new QLineEdit(this);
  dumpsCheck = new QCheckBox("Write &dumpfiles (f1.txt,f2.txt)", this);
  file1Edit = new QLineEdit(this);
  browse1 = new QPushButton("...", this);
  fromControllerCheck = new QCheckBox("From co&ntroller", this);
  file2Edit = new QLineEdit(this);
  browse2 = new QPushButton("...", this);
  auto* ok = new QPushButton("&OK", this);
  auto* cancel = new QPushButton("&Cancel", this);
  ok->setDefault(true);
  for (QLineEdit* range : {fromEdit, toEdit}) range->setFixedWidth(110);
  for (QLineEdit* file : {file1Edit, file2Edit}) file->setMinimumWidth(290);
  for (QPushButton* browse : {browse1, browse2}) browse->setFixedWidth(30);
  browse1->setToolTip("Choose file 1");
  browse2->setToolTip("Choose file 2");
  // As the dialog starts, file 1 comes from the controller and cannot be browsed for.
  file1Edit->setEnabled(false);
  browse1->setEnabled(false);

  // clicked is emitted only for the user's click, not for setChecked, so ShowFields setting the
  // box does not re-enter OnFromController.
  connect(fromControllerCheck, &QCheckBox::clicked, this, &CCompareDlg::OnFromController);
  connect(browse1, &QPushButton::clicked, this, &CCompareDlg::OnBrowseFile1);
  connect(browse2, &QPushButton::clicked, this, &CCompareDlg::OnBrowseFile2);
  // OK only closes the dialog; copying the controls back into the fields is left to the caller's
  // TakeFields.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* range = new QHBoxLayout;
  range->addWidget(Buddy("&From", fromEdit));
  range->addWidget(fromEdit);
  range->addWidget(Buddy("&to", toEdit));
  range->addWidget(toEdit);
  range->addSpacing(16);
  range->addWidget(dumpsCheck);
  range->addStretch();

  auto* files = new QGridLayout;
  files->addWidget(Buddy("File &1:", file1Edit), 0, 0);
  files->addWidget(file1Edit, 0, 1);
  files->addWidget(browse1, 0, 2);
  files->addWidget(fromControllerCheck, 0, 3);
  files->addWidget(Buddy("File &2:", file2Edit), 1, 0);
  files->addWidget(file2Edit, 1, 1);
  files->addWidget(browse2, 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch();
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(range);
  layout->addLayout(files);
  layout->addLayout(buttons);
  // With the starting values, the box is checked, file 1 reads "read.hex" and the range is "x2000"
  // to "x6000".
  ShowFields();
}

CCompareDlg::~CCompareDlg() = default;

void CCompareDlg::ShowFields() {
  // Any nonzero value counts as checked.
  fromControllerCheck->setChecked(fromController != 0);
  file1Edit->setText(QString::fromStdString(file1Name));
  file2Edit->setText(QString::fromStdString(file2Name));
  toEdit->setText(QString::fromStdString(toText));
  fromEdit->setText(QString::fromStdString(fromText));
  dumpsCheck->setChecked(writeDumps != 0);
}

void CCompareDlg::TakeFields() {
  // Only 1 or 0 is stored back, whatever nonzero value was there before.
  fromController = fromControllerCheck->isChecked() ? 1 : 0;
  file1Name = file1Edit->text().toStdString();
  file2Name = file2Edit->text().toStdString();
  toText = toEdit->text().toStdString();
  fromText = fromEdit->text().toStdString();
  writeDumps = dumpsCheck->isChecked() ? 1 : 0;
}

void CCompareDlg::OnFromController() {
  // Taking the fields first gives fromController the box's new state: unchecking yields 0, so file
  // 1 becomes editable and its name is cleared; checking yields 1, so it is locked and reset to
  // kControllerFile.
  TakeFields();
  const bool browsable = fromController == 0;
  file1Edit->setEnabled(browsable);
  browse1->setEnabled(browsable);
  file1Name = browsable ? "" : kControllerFile;
  ShowFields();
}

void CCompareDlg::OnBrowseFile1() { Browse(file1Name); }
void CCompareDlg::OnBrowseFile2() { Browse(file2Name); }

// The target is file1Name or file2Name; TakeFields first refreshes it from its box, so if the
// prompt is cancelled and returns nothing, the text typed there survives the ShowFields that
// follows.
void CCompareDlg::Browse(std::string& target) {
  TakeFields();
  // The file chosen replaces the name outright; the prompter is given the HEX filter and "*.hex".
  if (auto chosen = prompts.OpenFile(CCardFlash::kHexFilter, "*.hex")) target = *chosen;
  ShowFields();
}
