/*
 * Runs a bound action when the watched widget gets a matching key press, and consumes that press;
 * other events and unbound keys go on to the widget.
 */
#include "widgets/KeyBindings.h"

#include <QKeyEvent>
#include <QWidget>

KeyBindings::KeyBindings(QWidget *target, std::vector<Binding> bindings)
    : QObject(target), bindings(std::move(bindings)) {
  target->installEventFilter(this);
}

void KeyBindings::Attach(QWidget *target, std::vector<Binding> bindings) {
  // Not leaked: the widget is its QObject parent and deletes it.
  new KeyBindings(target, std::move(bindings));
}

bool KeyBindings::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  const auto *key = static_cast<QKeyEvent *>(event);
  // The keypad's modifier says where the key sits, not what it means.
  const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier,
                                Qt::Key(key->key()));
  for (const Binding &binding : bindings) {
    if (binding.first == pressed) {
      binding.second();
      // Only the first matching binding runs.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
