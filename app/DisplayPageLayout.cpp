/*
 * Lays out a display page from three fixed items: the controls' layout, a caption and the LCD
 * view. They are kept in that order in items and indexed by Item. The constructor adopts all
 * three, and addItem discards anything added later, so the indices never shift while all three are
 * there. sizeHint and minimumSize both go through Column, which stacks the three heights with two
 * gaps. setGeometry picks a whole-number magnification for the view, gives the controls what
 * height remains, and places the caption and view below them from the same left edge.
 */
#include "app/DisplayPageLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>
#include <utility>

#include "widgets/CLcdView.h"

namespace {

// Positions in items, in the order the constructor pushes them.
enum Item { kControls, kCaption, kView };

}  // namespace

DisplayPageLayout::DisplayPageLayout(QWidget* page, QLayout* controls, QWidget* caption,
                                     CLcdView* view)
    : QLayout(page) {
  // The controls layout becomes a child of this one and is itself its own item in items.
  addChildLayout(controls);
  items.push_back(controls);
  for (QWidget* widget : {caption, static_cast<QWidget*>(view)}) {
    addChildWidget(widget);
    // A widget needs a QWidgetItem wrapper to sit in items; the destructor deletes these wrappers.
    items.push_back(new QWidgetItem(widget));
  }
}

DisplayPageLayout::~DisplayPageLayout() {
  // A layout deleted takes itself out of its parent layout: the list is emptied first.
  const std::vector<QLayoutItem*> owned = std::exchange(items, {});
  for (QLayoutItem* item : owned) delete item;
}

// Every item is placed when the layout is made.
void DisplayPageLayout::addItem(QLayoutItem* item) { delete item; }

QLayoutItem* DisplayPageLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* DisplayPageLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items[static_cast<size_t>(index)];
  items.erase(items.begin() + index);
  return item;
}

int DisplayPageLayout::count() const { return static_cast<int>(items.size()); }

Qt::Orientations DisplayPageLayout::expandingDirections() const {
  return Qt::Horizontal | Qt::Vertical;
}

QSize DisplayPageLayout::Column(const QSize& controls) const {
  // With an item taken out, the indices no longer hold, so the controls' size is passed back
  // unchanged.
  if (items.size() < 3) return controls;
  // The view's minimum is its panel at one step, so both hints describe magnification 1.
  const QSize panel = items[kView]->minimumSize();
  const QMargins margins = contentsMargins();
  return {std::max(controls.width(), panel.width()) + margins.left() + margins.right(),
          controls.height() + items[kCaption]->sizeHint().height() + panel.height() +
              2 * std::max(0, spacing()) + margins.top() + margins.bottom()};
}

QSize DisplayPageLayout::sizeHint() const {
  return items.empty() ? QSize() : Column(items[kControls]->sizeHint());
}

QSize DisplayPageLayout::minimumSize() const {
  return items.empty() ? QSize() : Column(items[kControls]->minimumSize());
}

void DisplayPageLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  if (items.size() < 3) return;
  const QRect area = contentsRect();
  const int gap = std::max(0, spacing());
  const QSize least = items[kControls]->minimumSize();
  const int captionHeight = items[kCaption]->sizeHint().height();
  // The panel at one step is the view's smallest size; it grows in whole steps only.
  const QSize nominal = items[kView]->minimumSize();
  const int viewRoom = area.height() - least.height() - captionHeight - 2 * gap;
  // Example: area 400×500, view minimum 120×40, controls' minimum height 200, caption 20, spacing
  // 6. viewRoom is 500−200−20−12 = 268, across is 400/120 = 3 and down is 268/40 = 6, so scale is
  // 3 and the panel is 360×120. Scale never drops below 1, even when the room is short.
  const int scale = std::max(1, std::min(area.width() / std::max(1, nominal.width()),
                                         viewRoom / std::max(1, nominal.height())));
  const QSize panel = nominal * scale;
  const int columnWidth =
      std::min(area.width(), std::max(panel.width(), items[kControls]->minimumSize().width()));
  // Centres the column horizontally in the contents rectangle.
  const int left = area.x() + (area.width() - columnWidth) / 2;
  // The controls get the height left by the panel, caption and two gaps, bounded by their minimum
  // and maximum heights; the minimum wins if it exceeds the maximum. With the example above:
  // 500−120−20−12 = 348.
  const int controlsHeight =
      std::clamp(area.height() - panel.height() - captionHeight - 2 * gap, least.height(),
                 std::max(least.height(), items[kControls]->maximumSize().height()));
  items[kControls]->setGeometry(QRect(left, area.y(), columnWidth, controlsHeight));
  // The panel starts where the controls start, and ends there too once it is as wide.
  const int panelLeft = left;
  const int captionTop = area.y() + controlsHeight + gap;
  items[kCaption]->setGeometry(QRect(panelLeft, captionTop, panel.width(), captionHeight));
  items[kView]->setGeometry(QRect(QPoint(panelLeft, captionTop + captionHeight + gap), panel));
}
