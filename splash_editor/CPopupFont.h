#pragma once

#include <array>

#include "splash/SplashItem.h"
#include "splash_editor/PopupDialog.h"

class QComboBox;
class QPushButton;

// A custom character: its number and its 5 x 8 pixels as toggles.
class CPopupFont : public PopupDialog {
  Q_OBJECT
 public:
  static constexpr int Rows = 8;
  static constexpr int Columns = 5;

  explicit CPopupFont(QWidget* parent = nullptr);

  void LoadFromItem(const SplashItem& item);
  void StoreToItem(SplashItem& item);

  int32_t character = 0;                                         // 0..7
  std::array<std::array<int32_t, Columns>, Rows> pixels{};       // [row][column], row 0 on top

  QComboBox* characterList = nullptr;
  std::array<std::array<QPushButton*, Columns>, Rows> pixelButtons{};

 protected:
  void DoDataExchange(DataExchange& dx) override;
};
