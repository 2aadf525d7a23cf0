/*
 * Places the cells row by row at a common scale of the smallest cell, with the optional beside
 * widget to their right. Place runs on each resize and whenever the cells or the beside widget
 * change, and CellSize derives the scale from the current size.
 */
#include "app/PixelGrid.h"

#include <algorithm>

PixelGrid::PixelGrid(int rows, int columns, QSize smallestCell, QWidget* parent)
    : QWidget(parent), rows(rows), columns(columns), smallest(smallestCell) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PixelGrid::SetCells(const std::vector<QWidget*>& newCells) {
  cells = newCells;
  Place();
}

void PixelGrid::SetBeside(QWidget* widget) {
  beside = widget;
  updateGeometry();
  Place();
}

QSize PixelGrid::minimumSizeHint() const {
  // The minimum is the grid at scale 1 with 2-pixel gaps: 8 rows and 5 columns of 10×10 give
  // 58×94.
  QSize grid(columns * smallest.width() + (columns - 1) * kGap,
             rows * smallest.height() + (rows - 1) * kGap);
  if (beside) {
    const QSize side = beside->minimumSizeHint().expandedTo(beside->minimumSize());
    grid = QSize(grid.width() + kBesideGap + side.width(), std::max(grid.height(), side.height()));
  }
  return grid;
}

QSize PixelGrid::sizeHint() const { return minimumSizeHint(); }

QSize PixelGrid::CellSize() const {
  const int besideWidth = beside ? kBesideGap + beside->sizeHint().width() : 0;
  const double across =
      double(width() - besideWidth - (columns - 1) * kGap) / (columns * smallest.width());
  const double down = double(height() - (rows - 1) * kGap) / (rows * smallest.height());
  // The scale never drops below 1, so a grid squeezed under its minimum overflows instead of
  // shrinking its cells. Each side is truncated separately.
  const double scale = std::max(1.0, std::min(across, down));
  return {int(smallest.width() * scale), int(smallest.height() * scale)};
}

void PixelGrid::Place() {
  const QSize cell = CellSize();
  const int used = columns * cell.width() + (columns - 1) * kGap;
  const int besideWidth = beside ? beside->sizeHint().width() : 0;
  const int total = used + (beside ? kBesideGap + besideWidth : 0);
  // Centres the cells and the beside widget together, starting at 0 when they are wider than the
  // grid.
  const int left = std::max(0, (width() - total) / 2);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int row = static_cast<int>(i) / columns;
    const int column = static_cast<int>(i) % columns;
    cells[i]->setGeometry(left + column * (cell.width() + kGap), row * (cell.height() + kGap),
                          cell.width(), cell.height());
  }
  // The beside widget takes its preferred width and the grid's full height.
  if (beside) beside->setGeometry(left + used + kBesideGap, 0, besideWidth, height());
}

void PixelGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Place();
}
