#pragma once

#include <QDialog>

#include "splash/SplashItem.h"

class CListImageCtrl;
class QTreeWidgetItem;

// "Select new component type": the kind of a new item, ordinary or generated. OK or a
// double-click on a row chooses; with no row selected the answer stays NoKind.
class CSplashSelector : public QDialog {
  Q_OBJECT
 public:
  explicit CSplashSelector(QWidget* parent = nullptr);

  void accept() override;

  // The kind the row answers; NoKind for a row outside the list.
  static SplashItemKind KindOfRow(int row);

  SplashItemKind chosenKind = NoKind;

  CListImageCtrl* list = nullptr;
};
