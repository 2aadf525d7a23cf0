#pragma once

#include "splash/SplashItemList.h"

class CListImageCtrl;

// The rows of the splash editor's list control as the item list that the repeat-block
// rules, the transfers and item editing work on.
class SplashListRows : public SplashItemList {
 public:
  explicit SplashListRows(CListImageCtrl& control) : control(control) {}

  int Count() const override;
  SplashItem& ItemAt(int index) override;
  const SplashItem& ItemAt(int index) const override;
  int InsertAt(int index, const SplashItem& item) override;
  void DeleteAt(int index) override;
  void DeleteAll() override;

  int FirstSelected() const override;
  int SelectedCount() const override;
  void SetSelection(int first, int count) override;

 private:
  CListImageCtrl& control;
};
