/*
 * Keeps a screen's widgets under unique ids, found by linear search.
 */
#include "server/Screen.h"

#include <algorithm>

Widget* Screen::Find(const std::string& widgetId) {
  for (Widget& widget : widgets) {
    if (widget.id == widgetId) return &widget;
  }
  return nullptr;
}

bool Screen::Add(Widget widget) {
  if (Find(widget.id)) return false;
  widgets.push_back(std::move(widget));
  return true;
}

bool Screen::Remove(const std::string& widgetId) {
  if (!Find(widgetId)) return false;
  // This also removes every widget whose frame is this id; the Find check makes an absent id
  // return false.
  std::erase_if(widgets, [&](const Widget& w) { return w.id == widgetId || w.frame == widgetId; });
  return true;
}
