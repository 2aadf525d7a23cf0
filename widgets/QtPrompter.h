#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "support/Prompter.h"

class QFileDialog;

// Prompts as real message boxes and file dialogs, owned by the given window and modal to it
// alone (the virtual module's window stays usable).
class QtPrompter : public Prompter {
 public:
  explicit QtPrompter(QWidget* parent = nullptr) : parent(parent) {}
  void SetParent(QWidget* window) { parent = window; }

  void Message(const std::string& text) override;
  bool AskOkCancel(const std::string& question) override;
  bool AskYesNo(const std::string& question) override;
  std::optional<std::string> OpenFile(const std::string& filter, const std::string& initialName) override;
  std::optional<std::string> SaveFile(const std::string& filter, const std::string& initialName) override;
  void SetWaitCursor(bool on) override;
  Answer AskYesNoCancel(const std::string& question) override;
  void WithdrawQuestion() override;

  // "Hex files (*.hex)|*.hex|" -> "Hex files (*.hex)"
  static QString QtFilter(const std::string& filter);
  // The icon a notice wears: warning for errors and refusals, critical when the program
  // cannot go on, information otherwise.
  static QMessageBox::Icon IconFor(const std::string& text);

 private:
  // Runs a question's box; while it is open, withdraw is the button that takes it back.
  int Ask(QMessageBox& box, QMessageBox::StandardButton withdraw);
  // Runs a file dialog; the file chosen, or nothing when it was cancelled.
  static std::optional<std::string> Chosen(QFileDialog& dialog);

  QPointer<QWidget> parent;
  QPointer<QAbstractButton> withdrawButton;
};
