#include "widgets/QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>
#include <cctype>

#include "widgets/ModalDialogRunner.h"

namespace {
QString Title() { return QApplication::applicationDisplayName(); }

// A box shown during a long operation must not wear the wait cursor: the user is asked
// to act. The arrow lasts while the box is open.
class ArrowWhileAsking {
 public:
  ArrowWhileAsking() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
  ~ArrowWhileAsking() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

QMessageBox::Icon QtPrompter::IconFor(const std::string& text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto has = [&lower](const char* part) { return lower.find(part) != std::string::npos; };
  if (has("has to be restarted")) return QMessageBox::Critical;
  // The tool's error and refusal texts, by the words they are made of.
  static const char* const kTrouble[] = {"error",   "not found", "could not", "cannot",  "invalid", "too long",
                                         "eronated", "first!",   "not enabled", "failed", "please enter",
                                         "left out"};
  for (const char* word : kTrouble) {
    if (has(word)) return QMessageBox::Warning;
  }
  return QMessageBox::Information;
}

void QtPrompter::Message(const std::string& text) {
  ArrowWhileAsking arrow;
  QMessageBox box(IconFor(text), Title(), QString::fromStdString(text), QMessageBox::Ok, parent);
  ModalDialogRunner::Exec(box);
}

int QtPrompter::Ask(QMessageBox& box, QMessageBox::StandardButton withdraw) {
  ArrowWhileAsking arrow;
  // Questions may nest (one asked from within another's wait): the inner one is taken back
  // first.
  const QPointer<QAbstractButton> outer = withdrawButton;
  withdrawButton = box.button(withdraw);
  const int answer = ModalDialogRunner::Exec(box);
  withdrawButton = outer;
  return answer;
}

void QtPrompter::WithdrawQuestion() {
  if (withdrawButton) withdrawButton->click();
}

bool QtPrompter::AskOkCancel(const std::string& question) {
  QMessageBox box(QMessageBox::Question, Title(), QString::fromStdString(question),
                  QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Ok);
  return Ask(box, QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtPrompter::AskYesNo(const std::string& question) {
  QMessageBox box(QMessageBox::Question, Title(), QString::fromStdString(question),
                  QMessageBox::Yes | QMessageBox::No, parent);
  return Ask(box, QMessageBox::No) == QMessageBox::Yes;
}

QString QtPrompter::QtFilter(const std::string& filter) {
  // Pairs of description and pattern separated by '|'.
  QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
  if (filters.isEmpty()) filters << QStringLiteral("All files (*)");
  return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtPrompter::Chosen(QFileDialog& dialog) {
  // Built here rather than by QFileDialog's static functions, which would hold every window
  // of the program.
  if (ModalDialogRunner::Exec(dialog) != QDialog::Accepted) return std::nullopt;
  const QStringList names = dialog.selectedFiles();
  if (names.isEmpty() || names.front().isEmpty()) return std::nullopt;
  return names.front().toStdString();
}

std::optional<std::string> QtPrompter::OpenFile(const std::string& filter, const std::string& initialName) {
  ArrowWhileAsking arrow;
  // A pattern such as "folder/*.hex" names where to look, not a file.
  QString start = QString::fromStdString(initialName);
  if (start.contains('*')) start = start.contains('/') ? QFileInfo(start).path() : QString();
  QFileDialog dialog(parent, QString(), start, QtFilter(filter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Chosen(dialog);
}

std::optional<std::string> QtPrompter::SaveFile(const std::string& filter, const std::string& initialName) {
  ArrowWhileAsking arrow;
  QFileDialog dialog(parent, QString(), QString::fromStdString(initialName), QtFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  return Chosen(dialog);
}

void QtPrompter::SetWaitCursor(bool on) {
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

Prompter::Answer QtPrompter::AskYesNoCancel(const std::string& question) {
  QMessageBox box(QMessageBox::Question, Title(), QString::fromStdString(question),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Yes);
  switch (Ask(box, QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}
