#include "app/CAboutDlg.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

namespace {
// Wide enough for the report command on one line.
constexpr int kDetailsWidth = 420;
}  // namespace

QString CAboutDlg::Details() {
  // The licence in packaging/copyright's words: none has been chosen, and nothing here may
  // claim one.
  return QStringLiteral(
             "Qt %1 (built with Qt %2).\n"
             "\n"
             "Copyright 2026 the vorlix4x20 authors. The licence under which this program may "
             "be copied and passed on has not been chosen yet; until it is, ask the vorlix4x20 "
             "authors before you redistribute it.\n"
             "\n"
             "To report a problem, plug the module in and run\n"
             "%3\n"
             "then send the lines it prints together with the file selftest.txt to whoever "
             "supplied this program.")
      .arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR),
           QString::fromLatin1(kReportCommand));
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Vorlix4x20"));
  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(QStringLiteral(":/icons/app.svg")).pixmap(48, 48));
  auto* text = new QLabel(QStringLiteral("Vorlix4x20 Version 1.0"), this);
  text->setMinimumWidth(220);
  details = new QLabel(Details(), this);
  details->setWordWrap(true);
  details->setFixedWidth(kDetailsWidth);
  // Selectable, so that the versions and the command can be copied into a report.
  for (QLabel* label : {text, details}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(text);
  texts->addSpacing(8);
  texts->addWidget(details);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addSpacing(12);
  row->addLayout(texts, 1);
  row->addWidget(okButton, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Enter and Escape still close the box; the OK button keeps the keyboard at first.
  okButton->setFocus();
}
