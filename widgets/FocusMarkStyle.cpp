#include "widgets/FocusMarkStyle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Styles hide focus marks from mouse users: a mark is drawn only after the focus moved by key.
bool KeyboardFocus(const QStyleOption& option) {
  return (option.state & QStyle::State_HasFocus) &&
         (option.state & QStyle::State_KeyboardFocusChange);
}

void DrawRing(QPainter& painter, const QRect& rect, const QPalette& palette) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(palette.color(QPalette::Highlight), FocusMarkStyle::kRingWidth);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const qreal inset = FocusMarkStyle::kRingWidth / 2.0;
  painter.drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), 2, 2);
  painter.restore();
}

}  // namespace

FocusMarkStyle::FocusMarkStyle(const QString& baseName)
    : QProxyStyle(baseName.isEmpty() ? nullptr : QStyleFactory::create(baseName)) {}

void FocusMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
  // The frame comes only where the style asks for one; the state says whether a key moved it.
  if (element == PE_FrameFocusRect && option && (option->state & State_KeyboardFocusChange)) {
    DrawRing(*painter, option->rect, option->palette);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusMarkStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  // The current tab with the focus: the ring goes round its title, inside the tab.
  if (element != CE_TabBarTabLabel || !option || !KeyboardFocus(*option)) return;
  const int inset = pixelMetric(PM_DefaultFrameWidth, option, widget) + 1;
  DrawRing(*painter, option->rect.adjusted(inset, inset, -inset, -inset), option->palette);
}

void FocusMarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (control != CC_Slider || !option || !KeyboardFocus(*option)) return;
  // The handle is what the keys move: it turns to the highlight colour, as a selected row
  // does, with the ring round it.
  const QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(Qt::NoPen);
  painter->setBrush(option->palette.color(QPalette::Highlight));
  painter->drawRoundedRect(QRectF(handle).adjusted(1, 1, -1, -1), 2, 2);
  painter->restore();
  DrawRing(*painter, handle, option->palette);
}

void FocusMarkStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (qobject_cast<QAbstractButton*>(widget)) widget->installEventFilter(this);
}

void FocusMarkStyle::unpolish(QWidget* widget) {
  if (qobject_cast<QAbstractButton*>(widget)) widget->removeEventFilter(this);
  QProxyStyle::unpolish(widget);
}

bool FocusMarkStyle::eventFilter(QObject* watched, QEvent* event) {
  // Qt gives a toggle its letter's focus as if by program, and styles then show no mark. The
  // focus is given here first, as from the keyboard; the toggle then takes its click.
  if (event->type() == QEvent::Shortcut) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button && button->isCheckable() && button->isEnabled() &&
        (button->focusPolicy() & Qt::TabFocus)) {
      button->window()->setAttribute(Qt::WA_KeyboardFocusChange);
      button->setFocus(Qt::ShortcutFocusReason);
      button->update();
    }
  }
  return QProxyStyle::eventFilter(watched, event);
}
