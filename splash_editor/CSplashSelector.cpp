/*
 * A dialog that lists eleven item kinds, taken in order from one fixed table. KindOfRow and accept
 * look up the same table, so a row and its kind always agree.
 */
#include "splash_editor/CSplashSelector.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "splash_editor/CListImageCtrl.h"
#include "widgets/DialogButtons.h"

namespace {

// One row of the dialog: its label, its icon and the kind it produces. The generated variants
// reuse the icon of their base kind.
struct Choice {
  const char* text;
  int icon;
  SplashItemKind kind;
};

const std::array<Choice, 11> Choices = {{
    {"Brightness", Brightness, Brightness},
    {"Contrast", Contrast, Contrast},
    {"Text", Text, Text},
    {"Timer", Timer, Timer},
    {"Command", Command, Command},
    {"LED", Led, Led},
    {"Font", Font, Font},
    {"Brightness (autofade)", Brightness, BrightnessAutofade},
    {"Contrast (autofade)", Contrast, ContrastAutofade},
    {"Text (autoscroll)", Text, TextAutoscroll},
    {"LED (autoscroll)", Led, LedAutoscroll},
}};

}  // namespace

CSplashSelector::CSplashSelector(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Select new component type");
  list = new CListImageCtrl(false, this);
  list->InitColumnAndIcons();
  for (const Choice& choice : Choices) list->AddLabel(choice.text, choice.icon);
  // Everywhere else the level is the backlight's: the rows say so.
  for (int row : {0, 7}) list->topLevelItem(row)->setToolTip(0, "Sets the backlight");
  // No row is preselected, so pressing OK without picking a row leaves chosenKind at NoKind.
  list->setCurrentItem(nullptr);
  list->clearSelection();
  // Wide enough for its title, which a window manager would otherwise cut short.
  const int titleWidth = fontMetrics().horizontalAdvance(windowTitle()) + 160;
  // The height fits all 11 rows at 36 pixels each, plus 30.
  list->setMinimumSize(std::max(260, titleWidth), 11 * 36 + 30);
  connect(list, &CListImageCtrl::ListDoubleClicked, this, &CSplashSelector::accept);

  QDialogButtonBox* buttons =
      DialogButtons::Make(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list);
  layout->addWidget(buttons);
}

SplashItemKind CSplashSelector::KindOfRow(int row) {
  if (row < 0 || row >= static_cast<int>(Choices.size())) return NoKind;
  return Choices[static_cast<size_t>(row)].kind;
}

void CSplashSelector::accept() {
  int row = list->SelectionMark();
  // With no row selected, chosenKind keeps its value and the dialog is still accepted.
  if (row >= 0 && row < static_cast<int>(Choices.size())) chosenKind = KindOfRow(row);
  QDialog::accept();
}
