#pragma once

#include <QLayout>
#include <vector>

class CLcdView;

// A page of controls above a display view, as the LCD and font pages are: one column centred
// on the page, as wide as the panel the view draws. The view gets the largest whole-step
// magnification that leaves the controls their smallest height; the controls take the height
// that is left (up to what they can use), the caption sits on the panel's top left corner. A
// larger window gives both room, and nothing stays small in a corner.
class DisplayPageLayout : public QLayout {
 public:
  DisplayPageLayout(QWidget* page, QLayout* controls, QWidget* caption, CLcdView* view);
  ~DisplayPageLayout() override;

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Width and height of the column for the controls' given size.
  QSize Column(const QSize& controls) const;

  std::vector<QLayoutItem*> items;  // controls, caption, view; owned
};
