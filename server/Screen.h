#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/DisplayState.h"
#include "server/Widget.h"

// One screen of a client: its attributes and widgets, in the order they were added.
class Screen {
 public:
  // Ordered as the rotation ranks them.
  enum class Priority { Hidden, Background, Info, Foreground, Alert, Input };
  enum class Setting { Open, On, Off };  // heartbeat; Open: the client's
  enum class Backlight { Open, On, Off, Toggle, Blink, Flash };

  explicit Screen(std::string id) : id(std::move(id)) {}

  const std::string& Id() const { return id; }
  Widget* Find(const std::string& widgetId);
  // False when the id is taken.
  bool Add(Widget widget);
  // Removes the widget and, for a frame, the widgets inside it. False when absent.
  bool Remove(const std::string& widgetId);
  const std::vector<Widget>& Widgets() const { return widgets; }

  std::string name;
  Priority priority = Priority::Info;
  int duration = 0;                 // eighths; 0: the server's default
  int timeout = 0;                  // eighths; zero or less: never
  Setting heartbeat = Setting::Open;
  Backlight backlight = Backlight::Open;
  DisplayState::Cursor cursor = DisplayState::Cursor::Off;
  int cursorX = 1;
  int cursorY = 1;
  std::set<std::string> keys;  // key_add reservations
  int64_t shownMs = 0;         // time on the display so far, for the timeout

 private:
  std::string id;
  std::vector<Widget> widgets;
};
