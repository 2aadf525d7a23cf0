#pragma once

#include <QDialog>
#include <memory>

#include "splash_editor/DataExchange.h"

class QLabel;
class QDialogButtonBox;
class QLayout;
class QLineEdit;
class Prompter;

// Base of the item editors: plain members moved to and from the controls by
// DoDataExchange, OK accepted only when every value is valid. The controls are pushed
// from the members when the dialog is first shown (or by InitDialog), so the caller sets
// the members before running the dialog and reads them afterwards. Whoever drives a
// dialog without a modal loop (tests) shows it, works its controls and calls accept().
class PopupDialog : public QDialog {
  Q_OBJECT
 public:
  PopupDialog(QWidget* parent, const QString& title);
  ~PopupDialog() override;

  // Where validation warnings go; without one the dialog uses real message boxes.
  void SetPrompter(Prompter* prompter) { this->prompter = prompter; }

  // save: controls -> members, false (after a warning) when a value is refused.
  // load: members -> controls.
  bool UpdateData(bool save);
  // The one-time initialisation; runs on first show at the latest.
  void InitDialog();

  void accept() override;

 protected:
  virtual void DoDataExchange(DataExchange& dx) = 0;
  virtual void OnInitDialog() { UpdateData(false); }
  void showEvent(QShowEvent* event) override;

  // The kind's picture at the dialog's top left.
  static QLabel* Picture(int kind, QWidget* parent);
  // A label whose mnemonic takes the focus to its box.
  QLabel* Buddy(const char* text, QWidget* box);
  QDialogButtonBox* MakeButtons();
  // The usual arrangement: the kind's picture beside the content, an optional widget below
  // them, then OK and Cancel.
  void Arrange(int kind, QLayout* content, QWidget* below = nullptr);
  // The free text box in its group "Text (max 20 char)".
  QWidget* TextGroup(QLineEdit* box);
  // True while members are being pushed to the controls: change signals are not the user's.
  bool Loading() const { return loading; }
  // The controls hold the user's values only while the dialog is up; once it is closed the
  // members (read on OK) are the answer.
  bool WindowShown() const { return isVisible(); }

 private:
  Prompter* prompter = nullptr;
  std::unique_ptr<Prompter> ownPrompter;
  bool initialised = false;
  bool loading = false;
};
