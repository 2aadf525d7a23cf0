#pragma once

#include <cstdint>
#include <string>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSlider;
class QWidget;

// Moves a dialog's plain members to its controls (load) or back with range checks (save).
// A save stops at the first refused control: members before it take their new values,
// the rest keep their old ones, and the refused control is remembered for the warning.
class DataExchange {
 public:
  explicit DataExchange(bool save) : save(save) {}

  bool Saving() const { return save; }
  bool Failed() const { return failedControl != nullptr; }
  QWidget* FailedControl() const { return failedControl; }
  const std::string& Warning() const { return warning; }

  // A whole number in min..max typed into a box.
  void Number(QLineEdit* box, int32_t& value, int32_t min, int32_t max);
  // Check boxes and push-like toggles: 0 or 1.
  void Check(QAbstractButton* button, int32_t& value);
  void SliderPosition(QSlider* slider, int32_t& value);
  // Free text; one byte per character, so display codes 0x80..0xFF survive the box.
  void Text(QLineEdit* box, std::string& value);
  // Text for the display in its typed form ("\\0".."\\7" escapes kept): shown as the
  // characters the display draws, taken back as display codes. A character the display
  // lacks becomes its replacement code, and Notice says which ones.
  void DisplayText(QLineEdit* box, std::string& value);
  // Said after a save that went through but changed something; empty otherwise.
  const std::string& Notice() const { return notice; }
  void ListIndex(QComboBox* list, int32_t& index);

 private:
  bool Skip() const { return save && Failed(); }
  void Refuse(QWidget* control, std::string text);

  bool save;
  QWidget* failedControl = nullptr;
  std::string warning;
  std::string notice;
};
