#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

// "Read ...": asks for an address range. The caller fills both fields before running it
// and reads them after OK; the dialog does not check them.
class CReadMinMax : public QDialog {
  Q_OBJECT
 public:
  explicit CReadMinMax(QWidget* parent = nullptr);
  ~CReadMinMax() override;

  std::string toText;
  std::string fromText;

  QLineEdit* FromEdit() const { return fromEdit; }
  QLineEdit* ToEdit() const { return toEdit; }

  // The caller shows the fields before running the dialog and takes them back after OK,
  // so Cancel leaves them as they were.
  void ShowFields();
  void TakeFields();

 private:
  QLineEdit* fromEdit = nullptr;
  QLineEdit* toEdit = nullptr;
};
