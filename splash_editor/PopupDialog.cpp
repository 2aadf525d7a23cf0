/*
 * Gives the editors their shared data exchange. UpdateData runs the subclass's DoDataExchange in
 * either direction and reports a refusal or a notice through a prompter, making a message-box one
 * when none was set. InitDialog runs OnInitDialog once, on first show or on OK.
 */
#include "splash_editor/PopupDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "splash_editor/KindIcons.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtPrompter.h"

PopupDialog::PopupDialog(QWidget* parent, const QString& title) : QDialog(parent) {
  setWindowTitle(title);
}

PopupDialog::~PopupDialog() = default;

bool PopupDialog::UpdateData(bool save) {
  DataExchange dx(save);
  // Set during a load so that change handlers fired by the push can tell it is not the user.
  loading = !save;
  DoDataExchange(dx);
  loading = false;
  if (!dx.Failed() && dx.Notice().empty()) return true;
  // The fallback prompter is only made when there is something to say.
  if (!prompter) {
    ownPrompter = std::make_unique<QtPrompter>(this);
    prompter = ownPrompter.get();
  }
  if (!dx.Failed()) {
    // Taken as it is, but the user should know what the display will show instead.
    prompter->Message(dx.Notice());
    return true;
  }
  // A refused value keeps the dialog open: the failing control takes the focus, and a line edit's
  // text is selected so it can be retyped.
  prompter->Message(dx.Warning());
  QWidget* control = dx.FailedControl();
  control->setFocus();
  if (auto* box = qobject_cast<QLineEdit*>(control)) box->selectAll();
  return false;
}

void PopupDialog::InitDialog() {
  if (initialised) return;
  initialised = true;
  OnInitDialog();
}

void PopupDialog::accept() {
  // Initialising first means the members were pushed before they are read back, even when accept()
  // comes without a show.
  InitDialog();
  if (UpdateData(true)) QDialog::accept();
}

void PopupDialog::showEvent(QShowEvent* event) {
  InitDialog();
  QDialog::showEvent(event);
}

QLabel* PopupDialog::Picture(int kind, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(KindIcons::Pixmap(kind, 32));
  label->setFixedSize(32, 32);
  return label;
}

QDialogButtonBox* PopupDialog::MakeButtons() {
  return DialogButtons::Make(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

void PopupDialog::Arrange(int kind, QLayout* content, QWidget* below) {
  auto* top = new QHBoxLayout;
  top->addWidget(Picture(kind, this), 0, Qt::AlignTop);
  top->addLayout(content, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  if (below) layout->addWidget(below);
  layout->addWidget(MakeButtons());
}

QLabel* PopupDialog::Buddy(const char* text, QWidget* box) {
  auto* label = new QLabel(text, this);
  label->setBuddy(box);
  return label;
}

QWidget* PopupDialog::TextGroup(QLineEdit* box) {
  auto* group = new QGroupBox("&Text (max 20 char)", this);
  (new QVBoxLayout(group))->addWidget(box);
  return group;
}
