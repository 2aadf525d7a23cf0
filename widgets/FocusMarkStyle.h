#pragma once

#include <QProxyStyle>

// The platform's style with keyboard focus that is plain to see, in light and dark palettes:
// a thick ring in the highlight colour where the style would draw a faint focus frame (the
// tab bar, check boxes, a list's current row), and a slider's handle filled with that colour.
// A check box or other toggle reached by its Alt letter takes the focus as from the keyboard,
// so its mark shows (Qt moves the focus there without saying it came from a key).
class FocusMarkStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // Over the style of the given name (the application's, say); the platform's default when
  // empty.
  explicit FocusMarkStyle(const QString& baseName = QString());

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  void polish(QWidget* widget) override;
  using QProxyStyle::polish;
  void unpolish(QWidget* widget) override;
  using QProxyStyle::unpolish;

  // The ring's width in pixels.
  static constexpr int kRingWidth = 2;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
