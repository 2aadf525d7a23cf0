#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

// "Results": shows the result text of a compare, scrolled.
class CCompareResult : public QDialog {
  Q_OBJECT
 public:
  explicit CCompareResult(QWidget* parent = nullptr);
  ~CCompareResult() override;

  std::string resultText;

  void ShowFields();
  QPlainTextEdit* TextBox() const { return textBox; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPlainTextEdit* textBox = nullptr;
};
