/*
 * Each exchange method either writes a member into its control (load) or reads the control back
 * into the member (save). While saving, Skip makes every method return at once after the first
 * refusal, so only the first warning and its control are kept. Of these methods, only Number
 * refuses input.
 */
#include "splash_editor/DataExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <charconv>

#include "protocol/LcdCharset.h"

namespace {

// Digits with an optional sign and surrounding blanks; anything else is not a number.
bool ParseWhole(const std::string& text, int64_t& out) {
  size_t begin = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  // A string that is empty or holds only blanks is not a number.
  if (begin == std::string::npos) return false;
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  // from_chars does not accept a leading '+', so it is skipped here.
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  // Requiring ptr == last rejects trailing characters: " 12 " gives 12, but "12a" is refused. A
  // value too large for int64 fails with an error code.
  return ec == std::errc() && ptr == last;
}

}  // namespace

void DataExchange::Refuse(QWidget* control, std::string text) {
  failedControl = control;
  warning = std::move(text);
}

void DataExchange::Number(QLineEdit* box, int32_t& value, int32_t min, int32_t max) {
  if (Skip()) return;
  if (!save) {
    box->setText(QString::number(value));
    return;
  }
  int64_t parsed = 0;
  // The text is parsed into 64 bits, so a value such as 3000000000 is compared with the range
  // before the narrowing cast and refused, rather than wrapped.
  if (!ParseWhole(box->text().toStdString(), parsed) || parsed < min || parsed > max) {
    Refuse(box, "Please enter a whole number between " + std::to_string(min) + " and " +
                    std::to_string(max) + ".");
    return;
  }
  value = static_cast<int32_t>(parsed);
}

void DataExchange::Check(QAbstractButton* button, int32_t& value) {
  if (Skip()) return;
  if (save)
    value = button->isChecked() ? 1 : 0;
  else
    button->setChecked(value != 0);
}

void DataExchange::SliderPosition(QSlider* slider, int32_t& value) {
  if (Skip()) return;
  if (save)
    value = slider->value();
  else
    slider->setValue(value);
}

void DataExchange::Text(QLineEdit* box, std::string& value) {
  if (Skip()) return;
  if (save) {
    QByteArray bytes = box->text().toLatin1();
    value.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  } else {
    box->setText(QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
  }
}

void DataExchange::DisplayText(QLineEdit* box, std::string& value) {
  if (Skip()) return;
  if (!save) {
    box->setText(QString::fromStdString(LcdCharset::ToUtf8(value)));
    return;
  }
  LcdCharset::Mapped mapped = LcdCharset::FromUtf8(box->text().toStdString());
  // The notice is set only when some characters had to be replaced.
  if (!mapped.replaced.empty()) notice = LcdCharset::Notice(mapped.replaced);
  value = std::move(mapped.codes);
}

void DataExchange::ListIndex(QComboBox* list, int32_t& index) {
  if (Skip()) return;
  if (save)
    index = list->currentIndex();
  else
    list->setCurrentIndex(index);
}
