#pragma once

#include <QDialog>
#include <string>

class Prompter;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The compare dialog: range, the two HEX files and the options of a compare. The "..."
// buttons browse through the prompter; everything else typed so far stays.
class CCompareDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CCompareDlg(Prompter& prompts, QWidget* parent = nullptr);
  ~CCompareDlg() override;

  int fromController = 1;
  // File 1's name when it is read from the controller.
  static constexpr const char* kControllerFile = "read.hex";
  std::string file1Name = kControllerFile;
  std::string file2Name;
  std::string toText = "x6000";
  std::string fromText = "x2000";
  int writeDumps = 1;

  // The caller shows the fields before running the dialog and takes them back after OK,
  // so Cancel leaves them as they were.
  void ShowFields();
  void TakeFields();

  void OnFromController();
  void OnBrowseFile1();
  void OnBrowseFile2();

  QLineEdit* FromEdit() const { return fromEdit; }
  QLineEdit* ToEdit() const { return toEdit; }
  QLineEdit* File1Edit() const { return file1Edit; }
  QLineEdit* File2Edit() const { return file2Edit; }
  QCheckBox* DumpsCheck() const { return dumpsCheck; }
  QCheckBox* FromControllerCheck() const { return fromControllerCheck; }
  QPushButton* Browse1Button() const { return browse1; }
  QPushButton* Browse2Button() const { return browse2; }

 private:
  void Browse(std::string& target);

  Prompter& prompts;
  QLineEdit* fromEdit = nullptr;
  QLineEdit* toEdit = nullptr;
  QLineEdit* file1Edit = nullptr;
  QLineEdit* file2Edit = nullptr;
  QCheckBox* dumpsCheck = nullptr;
  QCheckBox* fromControllerCheck = nullptr;
  QPushButton* browse1 = nullptr;
  QPushButton* browse2 = nullptr;
};
