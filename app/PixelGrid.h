#pragma once

#include <QSize>
#include <QWidget>
#include <vector>

// Toggles in rows and columns, each as large as the grid's room allows at the proportions of
// the smallest cell, with what belongs to them beside: a font grid that grows with the window,
// its pixels keeping their shape, centred in its room together with its controls.
class PixelGrid : public QWidget {
 public:
  PixelGrid(int rows, int columns, QSize smallestCell, QWidget* parent = nullptr);

  // The cells, row by row; children of the grid.
  void SetCells(const std::vector<QWidget*>& cells);
  // Placed right of the cells, as tall as the grid; a child of the grid.
  void SetBeside(QWidget* widget);
  // A cell's size as the grid is now.
  QSize CellSize() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();

  static constexpr int kGap = 2;
  static constexpr int kBesideGap = 16;
  int rows;
  int columns;
  QSize smallest;
  std::vector<QWidget*> cells;
  QWidget* beside = nullptr;
};
