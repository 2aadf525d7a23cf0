#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

// The mnemonics a window shows (buttons, group boxes, labels), the visible ones only, and
// what is wrong with them: one letter twice, or a label's letter that leads to no control.
struct MnemonicReport {
  std::vector<std::string> clashes;
  std::vector<std::string> dead;
  int count = 0;
};

inline QChar MnemonicOf(const QString& text) {
  for (qsizetype at = text.indexOf('&'); at >= 0 && at + 1 < text.size();
       at = text.indexOf('&', at + 2)) {
    if (text.at(at + 1) != '&') return text.at(at + 1).toLower();
  }
  return {};
}

inline MnemonicReport CheckMnemonics(QWidget& window) {
  MnemonicReport report;
  std::map<QChar, QString> taken;
  auto take = [&](const QString& text) {
    const QChar c = MnemonicOf(text);
    if (c.isNull()) return;
    ++report.count;
    auto [where, fresh] = taken.emplace(c, text);
    if (!fresh) report.clashes.push_back((where->second + " and " + text).toStdString());
  };
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (button->isVisibleTo(&window)) take(button->text());
  }
  for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
    if (group->isVisibleTo(&window)) take(group->title());
  }
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&window) || MnemonicOf(label->text()).isNull()) continue;
    take(label->text());
    if (!label->buddy() || label->buddy()->focusPolicy() == Qt::NoFocus)
      report.dead.push_back(label->text().toStdString());
  }
  return report;
}

// The control Tab reaches first in a window: where the user's keys land when the window's
// own first focus is not set.
inline QWidget* FirstTabStop(QWidget& window) {
  for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && w->isEnabled()) return w;
  }
  return &window;
}

// A dialog as a keyboard user meets it: each letter once, every labelled letter leads to
// its control, and Escape closes it as Cancel does, from where the focus first is.
inline void ExpectMnemonicsAndEscape(QDialog& dialog) {
  SCOPED_TRACE(dialog.windowTitle().toStdString());
  dialog.show();
  const MnemonicReport report = CheckMnemonics(dialog);
  EXPECT_TRUE(report.clashes.empty()) << testing::PrintToString(report.clashes);
  EXPECT_TRUE(report.dead.empty()) << testing::PrintToString(report.dead);
  EXPECT_GE(report.count, 1);
  QWidget* focus = dialog.focusWidget() ? dialog.focusWidget() : FirstTabStop(dialog);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(focus, &escape);
  EXPECT_FALSE(dialog.isVisible()) << "focus on " << focus->metaObject()->className();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Qt's own key path, as QtTest takes it: a key runs a matching shortcut (a mnemonic) before
// the focused control sees it. Declared as QtTest's header declares it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

// Makes the window the active one, as a click on it would; shortcuts work only there.
inline bool Activate(QWidget& window) {
  window.show();
  window.activateWindow();
  for (int i = 0; i < 100 && QApplication::activeWindow() != &window; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return QApplication::activeWindow() == &window;
}

// Alt and a letter, pressed in the active window: the letter's control or tab takes it when
// it has one, else the focused control gets the key.
inline void PressAltLetter(QWidget& window, char letter) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  const int key = Qt::Key_A + (letter - 'a');
  const QString text(QChar::fromLatin1(letter));
  if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::AltModifier, text, false, 1)) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier, text);
  QApplication::sendEvent(target, &press);
}
