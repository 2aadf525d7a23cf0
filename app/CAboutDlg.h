#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the application icon, the program's name and version, and OK; below the
// name, the Qt it runs on and was built with, the licence as the package states it and what
// to send when something goes wrong, as text the user can select and copy.
class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  // What to run and send with a problem report: the README's bug-report advice.
  static constexpr const char* kReportCommand =
      "vorlix4x20-cli selftest --keys --trace-file selftest.txt";

  explicit CAboutDlg(QWidget* parent = nullptr);

  QPushButton* OkButton() const { return okButton; }
  QLabel* DetailsLabel() const { return details; }

  // The details' text: the Qt versions, the licence, and how to report a problem.
  static QString Details();

 private:
  QPushButton* okButton = nullptr;
  QLabel* details = nullptr;
};
