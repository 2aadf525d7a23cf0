#include "app/CCompareResult.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/FixedPitchFont.h"
#include "widgets/DialogButtons.h"

CCompareResult::CCompareResult(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Results");
  textBox = new QPlainTextEdit(this);
  textBox->setReadOnly(true);
  textBox->setLineWrapMode(QPlainTextEdit::NoWrap);
  textBox->setFont(FixedPitchFont::System());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(textBox);
  QDialogButtonBox* buttons = DialogButtons::Make(this, QDialogButtonBox::Close);
  layout->addWidget(buttons);
  resize(300, 420);
}

CCompareResult::~CCompareResult() = default;

void CCompareResult::ShowFields() {
  // Lines end in CR LF; the box wants plain line feeds.
  QString text = QString::fromStdString(resultText);
  text.replace("\r\n", "\n");
  textBox->setPlainText(text);
}

void CCompareResult::keyPressEvent(QKeyEvent* event) {
  // Enter closes the results as Escape does: there is nothing else to do here.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
