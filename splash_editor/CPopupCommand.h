#pragma once

#include <array>
#include <cstdint>

#include "splash_editor/PopupDialog.h"

class QCheckBox;
struct SplashItem;

// Display-controller instructions chosen by check boxes. Opposite boxes come in pairs;
// checking a display, cursor or blink box fills the other two of those pairs with their
// defaults so the instruction written is always complete.
class CPopupCommand : public PopupDialog {
  Q_OBJECT
 public:
  enum Box {
    ClearDisplay,
    ReturnHome,
    DisplayOn,
    DisplayOff,
    CursorOn,
    CursorOff,
    BlinkOn,
    BlinkOff,
    ScreenShiftLeft,
    ScreenShiftRight,
    CursorShiftLeft,
    CursorShiftRight,
    BoxCount
  };

  explicit CPopupCommand(QWidget* parent = nullptr);

  // Checks the boxes that the record's instructions stand for.
  void LoadFromItem(const SplashItem& item);
  // Writes count, waits and instructions in the fixed order; flags are the caller's.
  void StoreToItem(SplashItem& item);
  bool ClearDisplayChecked() const { return checked[ClearDisplay] != 0; }

  // Members: 0 or 1 per box.
  std::array<int32_t, BoxCount> checked{};

  // Controls (public so tests can click them).
  std::array<QCheckBox*, BoxCount> boxes{};

 protected:
  void DoDataExchange(DataExchange& dx) override;

 private:
  void OnBoxClicked(int box);
};
