/*
 * Answers the prompter's calls with Qt message boxes and file dialogs. Each one is titled with the
 * application's display name and parented on the given widget. A cancelled file dialog returns an
 * empty name, which becomes no answer.
 */
#include "splash_editor/QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace {
QString Title() { return QApplication::applicationDisplayName(); }
}  // namespace

void QtPrompter::Message(const std::string& text) {
  QMessageBox::information(parent, Title(), QString::fromStdString(text));
}

// Ok is the default button; Cancel or closing the box gives false.
bool QtPrompter::AskOkCancel(const std::string& question) {
  return QMessageBox::question(parent, Title(), QString::fromStdString(question),
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

// The question shows the critical icon, and only Yes returns true.
bool QtPrompter::AskYesNo(const std::string& question) {
  QMessageBox box(QMessageBox::Critical, Title(), QString::fromStdString(question),
                  QMessageBox::Yes | QMessageBox::No, parent);
  return box.exec() == QMessageBox::Yes;
}

QString QtPrompter::QtFilter(const std::string& filter) {
  // Pairs of description and pattern separated by '|'.
  QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
  QStringList filters;
  // Only each pair's description is kept, and Qt reads the pattern from its parentheses: "Hex
  // files (*.hex)|*.hex" gives "Hex files (*.hex)". An unpaired last part is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
  if (filters.isEmpty()) filters << QStringLiteral("All files (*)");
  return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtPrompter::OpenFile(const std::string& filter, const std::string& initialName) {
  // A name containing '*' is taken as a pattern, not a start file, so the dialog opens without
  // one.
  QString start = initialName.find('*') == std::string::npos ? QString::fromStdString(initialName) : QString();
  QString name = QFileDialog::getOpenFileName(parent, QString(), start, QtFilter(filter));
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

std::optional<std::string> QtPrompter::SaveFile(const std::string& filter, const std::string& initialName) {
  QString name = QFileDialog::getSaveFileName(parent, QString(), QString::fromStdString(initialName),
                                              QtFilter(filter));
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

// Override cursors stack, so each call with true needs a matching call with false.
void QtPrompter::SetWaitCursor(bool on) {
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}
