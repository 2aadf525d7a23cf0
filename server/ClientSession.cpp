/*
 * Turns a client's bytes into lines, splits each into words and runs it as one protocol command
 * against the session's own screens, widgets, key reservations and menu, queuing every reply in
 * output for the caller to send. Receive buffers partial lines in pending and hands each complete
 * one to RunLine, which splits it with CommandLine and calls Run. Run enforces the hello handshake
 * and dispatches to one handler per command. Handlers report errors through Fail as a line
 * starting with "huh?". Key reservations, menu changes, LEDs and info go through the DisplayServer
 * given at construction.
 */
#include "server/ClientSession.h"

#include <charconv>

#include "server/CommandLine.h"
#include "server/DisplayServer.h"
#include "server/GlyphLibrary.h"

namespace {

// Options come with or without their leading dash.
std::string OptionName(const std::string& word) {
  // Strips at most two dashes, so "-name", "--name" and "name" all give "name", while "---x" gives
  // "-x".
  size_t start = 0;
  while (start < word.size() && start < 2 && word[start] == '-') ++start;
  return word.substr(start);
}

bool ParseInt(const std::string& text, int& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars takes no plus sign, so one is skipped here; a lone "+" then leaves first equal
  // to last and fails.
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  // Fails on empty text, trailing characters ("12a" stops at 'a'), and values out of int range,
  // which from_chars reports as an error.
  return error == std::errc() && end == last && first != last;
}

bool ParsePriority(const std::string& text, Screen::Priority& priority) {
  static const struct {
    const char* name;
    Screen::Priority priority;
  } kClasses[] = {{"hidden", Screen::Priority::Hidden},         {"background", Screen::Priority::Background},
                  {"info", Screen::Priority::Info},             {"foreground", Screen::Priority::Foreground},
                  {"alert", Screen::Priority::Alert},           {"input", Screen::Priority::Input}};
  for (const auto& entry : kClasses) {
    if (text == entry.name) {
      priority = entry.priority;
      return true;
    }
  }
  // Not a class name: a number from 1 up is taken, e.g. 64 gives Foreground, 128 gives Info and
  // 200 gives Background; 0, negatives and other words fail.
  int number = 0;
  if (!ParseInt(text, number) || number < 1) return false;
  // Older clients send numbers; they map onto the classes.
  priority = number <= 64 ? Screen::Priority::Foreground : number <= 192 ? Screen::Priority::Info
                                                                         : Screen::Priority::Background;
  return true;
}

bool ParseSetting(const std::string& text, Screen::Setting& setting) {
  if (text == "on") setting = Screen::Setting::On;
  else if (text == "off") setting = Screen::Setting::Off;
  else if (text == "open") setting = Screen::Setting::Open;
  else return false;
  return true;
}

// allowOpen lets client_set and screen_set choose Open, while the backlight command passes false
// and refuses it.
bool ParseBacklight(const std::string& text, Screen::Backlight& backlight, bool allowOpen) {
  if (text == "on") backlight = Screen::Backlight::On;
  else if (text == "off") backlight = Screen::Backlight::Off;
  else if (text == "toggle") backlight = Screen::Backlight::Toggle;
  else if (text == "blink") backlight = Screen::Backlight::Blink;
  else if (text == "flash") backlight = Screen::Backlight::Flash;
  else if (text == "open" && allowOpen) backlight = Screen::Backlight::Open;
  else return false;
  return true;
}

bool ParseCursor(const std::string& text, DisplayState::Cursor& cursor) {
  if (text == "off") cursor = DisplayState::Cursor::Off;
  else if (text == "on" || text == "block") cursor = DisplayState::Cursor::Block;
  else if (text == "under") cursor = DisplayState::Cursor::Under;
  else return false;
  return true;
}

bool ParseBool(const std::string& text, bool& value) {
  if (text == "true" || text == "on" || text == "yes" || text == "1") value = true;
  else if (text == "false" || text == "off" || text == "no" || text == "0") value = false;
  else return false;
  return true;
}

}  // namespace

// The default name carries the session number, e.g. "Client 3", until client_set -name replaces
// it.
ClientSession::ClientSession(DisplayServer& server, int number) : server(server), number(number) {
  name = "Client " + std::to_string(number);
}

Screen* ClientSession::FindScreen(const std::string& id) {
  for (auto& screen : screens) {
    if (screen->Id() == id) return screen.get();
  }
  return nullptr;
}

void ClientSession::RemoveScreen(const std::string& id) {
  std::erase_if(screens, [&](const std::unique_ptr<Screen>& s) { return s->Id() == id; });
}

// Nothing is written to a socket here; lines pile up in output, newline-terminated, until the
// owner drains Output().
void ClientSession::Send(const std::string& line) {
  output += line;
  output += '\n';
}

// Each newline ends a line: the bytes since start are added to pending, which may already hold the
// line's first part from earlier reads, and the whole is run. E.g. "hel" then "lo\n" runs "hello"
// on the second call. Bytes after the last newline stay in pending. The loop stops as soon as a
// command sets finished, so lines after bye, even in the same read, are never run.
void ClientSession::Receive(const char* data, size_t length) {
  size_t start = 0;
  for (size_t i = 0; i < length && !finished; ++i) {
    if (data[i] != '\n') continue;
    if (!discarding) {
      pending.append(data + start, i - start);
      // The limit holds however the line was cut into reads.
      if (pending.size() > kMaxLine) {
        Fail("line too long");
      } else {
        RunLine(pending);
      }
    }
    // Reset for every newline, so a discarded over-long line ends here and the next line starts
    // clean.
    discarding = false;
    pending.clear();
    start = i + 1;
  }
  // After bye, or with no tail, nothing is kept; while discarding, the tail belongs to the
  // over-long line and is dropped.
  if (finished || start >= length || discarding) return;
  pending.append(data + start, length - start);
  if (pending.size() > kMaxLine) {
    // A line this long is no command; drop it up to its end and say so once.
    pending.clear();
    discarding = true;
    Fail("line too long");
  }
}

// A split error, such as an unterminated quote, fails the line without running any part of it.
void ClientSession::RunLine(const std::string& line) {
  std::vector<std::string> words;
  std::string error;
  if (!CommandLine::Split(line, words, &error)) {
    Fail(error);
    return;
  }
  if (words.empty()) return;  // an empty line keeps the connection alive, nothing more
  Run(words);
}

// hello, noop and bye work at any time; every other command needs a prior hello. Each handler gets
// the whole word list with the command at index 0.
void ClientSession::Run(std::vector<std::string>& words) {
  const std::string& command = words[0];
  if (command == "hello") {
    greeted = true;
    Send("connect LCDproc 0.5.9 protocol 0.4 lcd wid " + std::to_string(DisplayState::kWidth) + " hgt " +
         std::to_string(DisplayState::kHeight) + " cellwid 5 cellhgt 8");
    return;
  }
  if (command == "noop") {
    Send("noop complete");
    return;
  }
  if (command == "bye") {
    // Only marks the session; Receive stops on it and Finished() tells the owner, and no reply is
    // queued.
    finished = true;
    return;
  }
  if (!greeted) {
    Fail("Please say hello first");
    return;
  }
  if (command == "client_set") ClientSet(words);
  else if (command == "client_add_key") ClientAddKey(words);
  else if (command == "client_del_key") ClientDelKey(words);
  else if (command == "screen_add") ScreenAdd(words);
  else if (command == "screen_del") ScreenDel(words);
  else if (command == "screen_set") ScreenSet(words);
  else if (command == "key_add") KeyAdd(words, true);
  else if (command == "key_del") KeyAdd(words, false);
  else if (command == "widget_add") WidgetAdd(words);
  else if (command == "widget_del") WidgetDel(words);
  else if (command == "widget_set") WidgetSet(words);
  else if (command == "menu_add_item") MenuAddItem(words);
  else if (command == "menu_del_item") MenuDelItem(words);
  else if (command == "menu_set_item") {
    if (words.size() < 3) return Fail("Usage: menu_set_item <menuid> <itemid> {<option>}+");
    // words[1], the menu id, is not used; the item is looked up by its own id alone. The empty id
    // names the main menu, which cannot be changed this way.
    ClientMenu::Item* item = menu.Find(words[2]);
    if (!item || words[2].empty()) return Fail("Cannot find item \"" + words[2] + "\"");
    MenuSetItem(words, 3, *item);
  } else if (command == "menu_goto") MenuGoto(words);
  else if (command == "menu_set_main") {
    if (words.size() != 2) return Fail("Usage: menu_set_main <menuid>");
    Send("success");  // the server's menu always lists every client's menu
  } else if (command == "backlight") SetBacklight(words);
  else if (command == "output") SetOutput(words);
  else if (command == "info") Send(server.Info());
  else if (command == "sleep") {
    int seconds = 0;
    // Only a count of 1 to 60 seconds is accepted, e.g. "sleep 0" or "sleep 61" fails.
    if (words.size() != 2 || !ParseInt(words[1], seconds) || seconds < 1 || seconds > 60) {
      return Fail("Usage: sleep <seconds 1..60>");
    }
    Send("success");  // the server never sleeps on a client's behalf
  } else {
    Fail("Invalid command \"" + command + "\"");
  }
}

// Options come as name/value pairs and are applied one by one, so a bad option fails the command
// after the ones before it have already taken effect, and no success is sent.
void ClientSession::ClientSet(const std::vector<std::string>& words) {
  if (words.size() < 2) return Fail("Usage: client_set -name <name>");
  for (size_t i = 1; i < words.size(); i += 2) {
    const std::string option = OptionName(words[i]);
    if (i + 1 >= words.size()) return Fail("Option " + option + " needs a value");
    if (option == "name") {
      name = words[i + 1];
    } else if (option == "heartbeat") {
      if (!ParseSetting(words[i + 1], heartbeat)) return Fail("Invalid heartbeat setting");
    } else if (option == "backlight") {
      if (!ParseBacklight(words[i + 1], backlight, true)) return Fail("Invalid backlight setting");
    } else {
      return Fail("Invalid parameter \"" + words[i] + "\"");
    }
  }
  Send("success");
}

void ClientSession::ClientAddKey(const std::vector<std::string>& words) {
  bool exclusive = false;
  size_t first = 1;
  // An optional first word picks the mode, shared being the default; "-exclusively" and "--shared"
  // are read like their dashless forms.
  if (first < words.size() && (OptionName(words[first]) == "exclusively" || OptionName(words[first]) == "shared")) {
    exclusive = OptionName(words[first]) == "exclusively";
    ++first;
  }
  if (first >= words.size()) return Fail("Usage: client_add_key [-exclusively|-shared] {<key>}+");
  for (size_t i = first; i < words.size(); ++i) {
    // Each key gets its own reply, so three keys give three lines; a refused key does not stop the
    // others.
    if (!server.KeyFree(words[i], exclusive, this)) {
      Fail("Could not reserve key \"" + words[i] + "\"");
      continue;
    }
    // Reserving a key again overwrites its mode with this command's.
    keys[words[i]] = exclusive;
    Send("success");
  }
}

void ClientSession::ClientDelKey(const std::vector<std::string>& words) {
  if (words.size() < 2) return Fail("Usage: client_del_key {<key>}+");
  // Keys never reserved are ignored; one success answers the whole list.
  for (size_t i = 1; i < words.size(); ++i) keys.erase(words[i]);
  Send("success");
}

void ClientSession::ScreenAdd(const std::vector<std::string>& words) {
  if (words.size() != 2) return Fail("Usage: screen_add <screenid>");
  if (FindScreen(words[1])) return Fail("Screen already exists");
  // A new screen's name starts as its id and can be changed with screen_set -name.
  screens.push_back(std::make_unique<Screen>(words[1]));
  screens.back()->name = words[1];
  Send("success");
}

void ClientSession::ScreenDel(const std::vector<std::string>& words) {
  if (words.size() != 2) return Fail("Usage: screen_del <screenid>");
  if (!FindScreen(words[1])) return Fail("Unknown screen id");
  RemoveScreen(words[1]);
  Send("success");
}

void ClientSession::ScreenSet(const std::vector<std::string>& words) {
  if (words.size() < 2) return Fail("Usage: screen_set <id> [-name <name>] [-priority <class>] ...");
  Screen* screen = FindScreen(words[1]);
  if (!screen) return Fail("Unknown screen id");
  // Same pair handling as client_set: options before a bad one stay applied.
  for (size_t i = 2; i < words.size(); i += 2) {
    const std::string option = OptionName(words[i]);
    if (i + 1 >= words.size()) return Fail("Option " + option + " needs a value");
    const std::string& value = words[i + 1];
    int number = 0;
    bool ok = true;
    if (option == "name") {
      screen->name = value;
    } else if (option == "priority") {
      ok = ParsePriority(value, screen->priority);
    } else if (option == "duration" || option == "cursor_x" || option == "cursor_y") {
      // duration and both cursor coordinates must be 1 or more, so "cursor_x 0" fails.
      ok = ParseInt(value, number) && number >= 1;
      if (ok) {
        if (option == "duration") screen->duration = number;
        if (option == "cursor_x") screen->cursorX = number;
        if (option == "cursor_y") screen->cursorY = number;
      }
    } else if (option == "timeout") {
      ok = ParseInt(value, number);  // zero or less: the screen never times out
      if (ok) screen->timeout = number;
    } else if (option == "wid" || option == "hgt") {
      // Every screen is the display's size; clients that send their own get it anyway.
      ok = ParseInt(value, number);
    } else if (option == "heartbeat") {
      ok = ParseSetting(value, screen->heartbeat);
    } else if (option == "backlight") {
      ok = ParseBacklight(value, screen->backlight, true);
    } else if (option == "cursor") {
      ok = ParseCursor(value, screen->cursor);
    } else {
      return Fail("Invalid parameter \"" + words[i] + "\"");
    }
    if (!ok) return Fail("Invalid value \"" + value + "\" for " + option);
  }
  Send("success");
}

// key_add answers once for all keys and accepts repeats; key_del answers per key, with an error
// for each key not on the screen.
void ClientSession::KeyAdd(const std::vector<std::string>& words, bool add) {
  if (words.size() < 3) return Fail(std::string("Usage: ") + (add ? "key_add" : "key_del") + " <screenid> {<key>}+");
  Screen* screen = FindScreen(words[1]);
  if (!screen) return Fail("Unknown screen id");
  for (size_t i = 2; i < words.size(); ++i) {
    if (add) {
      screen->keys.insert(words[i]);
    } else if (screen->keys.erase(words[i]) == 0) {
      Fail("Key \"" + words[i] + "\" was not reserved");
      continue;
    } else {
      Send("success");
    }
  }
  if (add) Send("success");
}

void ClientSession::WidgetAdd(const std::vector<std::string>& words) {
  // Four words, or six when the widget goes into a frame with -in <frame>.
  if (words.size() != 4 && words.size() != 6) return Fail("Usage: widget_add <screenid> <widgetid> <type> [-in <frame>]");
  Screen* screen = FindScreen(words[1]);
  if (!screen) return Fail("Unknown screen id");
  Widget widget;
  widget.id = words[2];
  if (!Widget::TypeFromName(words[3], widget.type)) return Fail("Invalid widget type");
  if (words.size() == 6) {
    if (OptionName(words[4]) != "in") return Fail("Invalid parameter \"" + words[4] + "\"");
    // The frame must already exist on the same screen and be of frame type.
    const Widget* frame = screen->Find(words[5]);
    if (!frame || frame->type != Widget::Type::Frame) return Fail("Unknown frame \"" + words[5] + "\"");
    widget.frame = words[5];
  }
  // A false from Screen::Add is answered as a taken id.
  if (!screen->Add(std::move(widget))) return Fail("Widget already exists");
  Send("success");
}

void ClientSession::WidgetDel(const std::vector<std::string>& words) {
  if (words.size() != 3) return Fail("Usage: widget_del <screenid> <widgetid>");
  Screen* screen = FindScreen(words[1]);
  if (!screen) return Fail("Unknown screen id");
  if (!screen->Remove(words[2])) return Fail("Unknown widget id");
  Send("success");
}

void ClientSession::WidgetSet(const std::vector<std::string>& words) {
  if (words.size() < 4) return Fail("Usage: widget_set <screenid> <widgetid> <widget-SPECIFIC-data>");
  Screen* screen = FindScreen(words[1]);
  if (!screen) return Fail("Unknown screen id");
  Widget* widget = screen->Find(words[2]);
  if (!widget) return Fail("Unknown widget id");
  // args counts the words after the widget id; words[3] is the first of them.
  const size_t args = words.size() - 3;
  // Parses the first arguments into the targets in order and fails when a target has no argument
  // within count or its word is no integer; e.g. for a string widget, words[3] and words[4] become
  // x and y.
  auto numbers = [&](size_t count, std::initializer_list<int*> targets) {
    size_t k = 0;
    for (int* target : targets) {
      if (k >= count || !ParseInt(words[3 + k], *target)) return false;
      ++k;
    }
    return true;
  };
  // Changes go to a copy that replaces the widget only at the end, so any failure leaves the
  // widget exactly as it was.
  Widget w = *widget;
  switch (w.type) {
    case Widget::Type::String:
      if (args != 3) return Fail("Wrong number of arguments");
      if (!numbers(2, {&w.x, &w.y})) return Fail("Invalid coordinates");
      // The third argument is the text: widget_set s w 1 2 "hi" gives x 1, y 2, text "hi".
      w.text = words[5];
      break;
    case Widget::Type::Title:
      if (args != 1) return Fail("Wrong number of arguments");
      w.text = words[3];
      break;
    case Widget::Type::HBar:
    case Widget::Type::VBar:
      if (args != 3) return Fail("Wrong number of arguments");
      if (!numbers(3, {&w.x, &w.y, &w.value})) return Fail("Invalid coordinates");
      break;
    case Widget::Type::PBar:
      if (args < 4 || args > 6) return Fail("Wrong number of arguments");
      if (!numbers(4, {&w.x, &w.y, &w.width, &w.value})) return Fail("Invalid coordinates");
      // Optional fifth and sixth arguments are the text before and after the bar; when absent they
      // become empty.
      w.text = args > 4 ? words[7] : "";
      w.endText = args > 5 ? words[8] : "";
      break;
    case Widget::Type::Icon:
      if (args != 3) return Fail("Wrong number of arguments");
      if (!numbers(2, {&w.x, &w.y})) return Fail("Invalid coordinates");
      // IconName must accept the word and fills w.text; otherwise the command fails.
      if (!GlyphLibrary::IconName(words[5], w.text)) return Fail("Invalid icon name");
      break;
    case Widget::Type::Scroller:
      if (args != 7) return Fail("Wrong number of arguments");
      if (!numbers(4, {&w.x, &w.y, &w.right, &w.bottom})) return Fail("Invalid coordinates");
      // Arguments are x, y, right, bottom, direction (words[7]: h, v or m), speed and text; only
      // the direction's first character is stored.
      if (words[7] != "h" && words[7] != "v" && words[7] != "m") return Fail("Invalid direction");
      if (!ParseInt(words[8], w.speed)) return Fail("Invalid speed");
      w.direction = words[7][0];
      w.text = words[9];
      break;
    case Widget::Type::Frame:
      if (args != 8) return Fail("Wrong number of arguments");
      if (!numbers(6, {&w.x, &w.y, &w.right, &w.bottom, &w.width, &w.height})) return Fail("Invalid coordinates");
      // Frames take six numbers, a direction of h or v in words[9] and a speed in words[10].
      if (words[9] != "h" && words[9] != "v") return Fail("Invalid direction");
      if (!ParseInt(words[10], w.speed)) return Fail("Invalid speed");
      w.direction = words[9][0];
      break;
    case Widget::Type::Num:
      if (args != 2) return Fail("Wrong number of arguments");
      if (!numbers(2, {&w.x, &w.value})) return Fail("Invalid coordinates");
      // 0..9 digits, 10 the colon, anything above draws nothing (how clocks blink their colon).
      if (w.value < 0) return Fail("Invalid number");
      break;
  }
  // set marks that the widget has received its data at least once.
  w.set = true;
  *widget = std::move(w);
  Send("success");
}

void ClientSession::MenuAddItem(const std::vector<std::string>& words) {
  if (words.size() < 4) return Fail("Usage: menu_add_item <menuid> <newitemid> <type> [<text>]");
  ClientMenu::Type type;
  if (!ClientMenu::TypeFromName(words[3], type)) return Fail("Invalid menuitem type");
  // An empty id would name the main menu, so it is refused here before ClientMenu::Add is asked.
  if (words[2].empty() || !menu.Add(words[1], words[2], type)) return Fail("Cannot add item \"" + words[2] + "\"");
  ClientMenu::Item& item = *menu.Find(words[2]);
  size_t first = 4;
  // The fourth argument is taken as text unless it begins with a dash, so "menu_add_item "" a
  // action Go" gets text Go, while "-text Go" is left for MenuSetItem; an empty word also counts
  // as text.
  if (first < words.size() && (words[first].empty() || words[first][0] != '-')) item.text = words[first++];
  // MenuSetItem applies the remaining options and also sends the success reply and tells the
  // server.
  MenuSetItem(words, first, item);
}

void ClientSession::MenuDelItem(const std::vector<std::string>& words) {
  if (words.size() != 2 && words.size() != 3) return Fail("Usage: menu_del_item [<menuid>] <itemid>");
  // The item id is the last word, so the menu id may be given or left out; ClientMenu::Remove
  // refuses the main menu's empty id.
  if (!menu.Remove(words.back())) return Fail("Cannot find item \"" + words.back() + "\"");
  server.MenuChanged(*this);
  Send("success");
}

// Same pair handling as client_set; only when every option is accepted is the server told of the
// change and success sent.
void ClientSession::MenuSetItem(const std::vector<std::string>& words, size_t first, ClientMenu::Item& item) {
  for (size_t i = first; i < words.size(); i += 2) {
    const std::string option = OptionName(words[i]);
    if (i + 1 >= words.size()) return Fail("Option " + option + " needs a value");
    const std::string& value = words[i + 1];
    bool ok = true;
    if (option == "text") {
      item.text = value;
    } else if (option == "is_hidden") {
      ok = ParseBool(value, item.hidden);
    } else if (option == "menu_result") {
      if (value == "none") item.result = ClientMenu::Result::None;
      else if (value == "close") item.result = ClientMenu::Result::Close;
      else if (value == "quit") item.result = ClientMenu::Result::Quit;
      else ok = false;
    } else if (option == "next" || option == "prev") {
      // Wizards chain their items; the server's menu lets the user walk them instead.
      if (option == "next") {
        // Only a next link to _close_ or _quit_ changes anything, by becoming the item's result;
        // other next and prev targets are ignored.
        if (value == "_close_") item.result = ClientMenu::Result::Close;
        if (value == "_quit_") item.result = ClientMenu::Result::Quit;
      }
    } else if (option == "value") {
      // Checkbox values must be on, off or gray and ring values a non-negative integer; other
      // types store any text.
      if (item.type == ClientMenu::Type::Checkbox) ok = value == "on" || value == "off" || value == "gray";
      if (item.type == ClientMenu::Type::Ring) {
        int index = 0;
        ok = ParseInt(value, index) && index >= 0;
      }
      if (ok) item.value = value;
    } else if (option == "strings") {
      // Splits on tabs, keeping empty pieces: "a\tb" gives {a, b}, "a\t" gives {a, ""} and an
      // empty value one empty string.
      item.strings.clear();
      size_t start = 0;
      for (size_t tab = value.find('\t'); ; tab = value.find('\t', start)) {
        item.strings.push_back(value.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
    } else if (option == "allow_gray") {
      ok = ParseBool(value, item.allowGray);
    } else if (option == "mintext" || option == "maxtext" || option == "minvalue" || option == "maxvalue" ||
               option == "stepsize" || option == "password_char" || option == "minlength" ||
               option == "maxlength" || option == "allow_caps" || option == "allow_noncaps" ||
               option == "allow_numbers" || option == "allowed_extra" || option == "v6" || option == "parent") {
      // Accepted for the item kinds whose editing screens this server does not offer.
    } else {
      return Fail("Invalid parameter \"" + words[i] + "\"");
    }
    if (!ok) return Fail("Invalid value \"" + value + "\" for " + option);
  }
  server.MenuChanged(*this);
  Send("success");
}

void ClientSession::MenuGoto(const std::vector<std::string>& words) {
  if (words.size() != 2 && words.size() != 3) return Fail("Usage: menu_goto <menuid> [<parentid>]");
  ClientMenu::Item* item = menu.Find(words[1]);
  if (!item || item->type != ClientMenu::Type::Menu) return Fail("Cannot find menu \"" + words[1] + "\"");
  // The menu must exist and be of menu type before the server is asked to open it.
  server.OpenMenu(*this, words[1]);
  Send("success");
}

void ClientSession::SetBacklight(const std::vector<std::string>& words) {
  if (words.size() != 2 || !ParseBacklight(words[1], backlight, false)) {
    return Fail("Usage: backlight {on|off|toggle|blink|flash}");
  }
  Send("success");
}

void ClientSession::SetOutput(const std::vector<std::string>& words) {
  int value = 0;
  if (words.size() != 2) return Fail("Usage: output {on|off|<num>}");
  // "on" sets all eight bits (0xFF), "off" none; a number gives the bit pattern directly, e.g. 5
  // sets bits 0 and 2.
  if (words[1] == "on") {
    value = 0xFF;
  } else if (words[1] == "off") {
    value = 0;
  } else if (!ParseInt(words[1], value) || value < 0 || value > 0xFF) {
    return Fail("Invalid value \"" + words[1] + "\" (the module has eight LEDs: 0..255)");
  }
  server.SetLeds(static_cast<uint8_t>(value));
  Send("success");
}
