#pragma once

#include <QKeyCombination>
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

// Keys that run an action while a widget has the focus: Enter on a list runs or
// edits its current row, Delete removes it. Filtering the widget's own key
// events, rather than registering shortcuts, keeps the keys to that widget and
// lets a list's other keys work.
class KeyBindings : public QObject {
public:
  using Binding = std::pair<QKeyCombination, std::function<void()>>;

  // The bindings live as long as the widget.
  static void Attach(QWidget *target, std::vector<Binding> bindings);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  KeyBindings(QWidget *target, std::vector<Binding> bindings);

  std::vector<Binding> bindings;
};
