/*
 * Keeps the menu as a stack of levels. The bottom level has no client and lists the clients that
 * have a menu; each level above names one client's menu by id together with a selected row.
 * Entries rebuilds a level's rows from the live client menus on each call. OnKey moves the
 * selection or climbs up and down. Select acts on the chosen item and reports to its client.
 * Refresh and Forget prune levels when menus or clients vanish, and Paint draws the top level.
 */
#include "server/MenuNavigator.h"

#include <algorithm>

#include "server/ClientSession.h"
#include "server/DisplayCharset.h"
#include "server/ScreenPainter.h"

std::vector<ClientSession*> MenuNavigator::WithMenus(const std::vector<ClientSession*>& clients) const {
  std::vector<ClientSession*> out;
  for (ClientSession* client : clients) {
    if (!client->Menu().Empty()) out.push_back(client);
  }
  return out;
}

// Pushes the client list only when some client has a menu; otherwise levels stays empty.
void MenuNavigator::Open(const std::vector<ClientSession*>& clients) {
  levels.clear();
  if (WithMenus(clients).empty()) return;
  levels.push_back(Level{});
}

// Puts the client list underneath, so Escape from the opened menu returns to it.
void MenuNavigator::OpenAt(ClientSession& client, const std::string& menuId) {
  if (levels.empty()) levels.push_back(Level{});
  levels.push_back(Level{&client, menuId, 0});
}

std::vector<MenuNavigator::Entry> MenuNavigator::Entries(const Level& level,
                                                         const std::vector<ClientSession*>& clients) const {
  std::vector<Entry> entries;
  if (!level.client) {
    for (ClientSession* client : WithMenus(clients)) entries.push_back({client->Name(), "", true});
    return entries;
  }
  for (const ClientMenu::Item* item : level.client->Menu().Children(level.menuId)) {
    Entry entry{item->text, "", item->type == ClientMenu::Type::Menu};
    if (item->type == ClientMenu::Type::Checkbox) {
      // A checkbox shows Y for "on", o for "gray" and N for anything else. A ring shows the string
      // at its numeric value, or nothing when that index is out of range.
      entry.value = item->value == "on" ? "Y" : item->value == "gray" ? "o" : "N";
    } else if (item->type == ClientMenu::Type::Ring) {
      const size_t index = static_cast<size_t>(std::atoi(item->value.c_str()));
      entry.value = index < item->strings.size() ? item->strings[index] : "";
    }
    entries.push_back(entry);
  }
  return entries;
}

// Truncates at the first level belonging to that client, which also drops every level above it.
void MenuNavigator::Forget(const ClientSession& client) {
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i].client == &client) {
      levels.resize(i);
      break;
    }
  }
}

void MenuNavigator::Refresh(const std::vector<ClientSession*>& clients) {
  // Levels whose menu vanished are closed; selections stay inside their lists.
  for (size_t i = 0; i < levels.size(); ++i) {
    Level& level = levels[i];
    if (level.client && !level.client->Menu().Find(level.menuId)) {
      levels.resize(i);
      break;
    }
  }
  // A bare client list with no client left to list closes the menu.
  if (levels.size() == 1 && WithMenus(clients).empty()) levels.clear();
  for (Level& level : levels) {
    const int count = static_cast<int>(Entries(level, clients).size());
    // count - 1 is floored at 0, so an empty list keeps selected at 0.
    level.selected = std::clamp(level.selected, 0, std::max(count - 1, 0));
  }
}

void MenuNavigator::Select(const std::vector<ClientSession*>& clients) {
  Level& level = levels.back();
  if (!level.client) {
    std::vector<ClientSession*> owners = WithMenus(clients);
    // Indexes the same WithMenus order that Entries listed, then enters that client's top menu
    // with an empty menu id.
    if (level.selected < static_cast<int>(owners.size())) levels.push_back(Level{owners[static_cast<size_t>(level.selected)], "", 0});
    return;
  }
  std::vector<const ClientMenu::Item*> items = level.client->Menu().Children(level.menuId);
  if (level.selected >= static_cast<int>(items.size())) return;
  // Looked up again through Find to get a mutable item, since Children yields const pointers. The
  // checkbox and ring cases change the client's menu state directly.
  ClientMenu::Item& item = *level.client->Menu().Find(items[static_cast<size_t>(level.selected)]->id);
  ClientSession& owner = *level.client;
  switch (item.type) {
    case ClientMenu::Type::Menu: levels.push_back(Level{&owner, item.id, 0}); return;
    case ClientMenu::Type::Action: owner.Send("menuevent select " + item.id); break;
    case ClientMenu::Type::Checkbox:
      // Cycles off → on → gray (when allowed) → off; any other value goes to off.
      if (item.value == "off") item.value = "on";
      else if (item.value == "on" && item.allowGray) item.value = "gray";
      else item.value = "off";
      owner.Send("menuevent update " + item.id + " " + item.value);
      break;
    case ClientMenu::Type::Ring: {
      const size_t count = std::max<size_t>(item.strings.size(), 1);
      // Advances modulo the string count, so value 2 of 3 strings becomes 0. count is at least 1,
      // which keeps the modulo defined for an empty ring.
      item.value = std::to_string((static_cast<size_t>(std::atoi(item.value.c_str())) + 1) % count);
      owner.Send("menuevent update " + item.id + " " + item.value);
      break;
    }
    default: return;  // no editing screens for sliders, numbers, texts and addresses
  }
  // Quit empties the stack and Close pops one level. Menu items and unsupported types have already
  // returned above.
  if (item.result == ClientMenu::Result::Quit) levels.clear();
  if (item.result == ClientMenu::Result::Close) levels.pop_back();
}

void MenuNavigator::OnKey(const std::string& key, const std::vector<ClientSession*>& clients) {
  if (levels.empty()) return;
  Level& level = levels.back();
  const int count = static_cast<int>(Entries(level, clients).size());
  if (key == "Up") {
    // Wraps around: Up on row 0 of 5 goes to row 4.
    level.selected = count ? (level.selected + count - 1) % count : 0;
  } else if (key == "Down") {
    level.selected = count ? (level.selected + 1) % count : 0;
  } else if (key == "Enter" || key == "Right") {
    Select(clients);
  } else if (key == "Escape" || key == "Left") {
    // Escape at the bottom level empties the stack, which closes the menu.
    levels.pop_back();
  }
}

void MenuNavigator::Paint(Canvas& canvas, const std::vector<ClientSession*>& clients, int64_t frame) const {
  if (levels.empty()) return;
  const Level& level = levels.back();
  std::string title = "Menu";
  if (level.client) {
    title = level.client->Name();
    // The client's name stays as the title for its top menu, which has an empty id, or when the id
    // is not found.
    if (const ClientMenu::Item* menu = level.client->Menu().Find(level.menuId); menu && !level.menuId.empty()) {
      title = menu->text;
    }
  }
  ScreenPainter::Title(canvas, 0, title, frame);
  const std::vector<Entry> entries = Entries(level, clients);
  const int rows = canvas.Height() - 1;
  // Scrolls so that a selection past the visible rows sits on the last one. With 3 rows and
  // selected 5, entries 3..5 are shown.
  const int first = std::max(0, level.selected - rows + 1);
  for (int r = 0; r < rows; ++r) {
    const int index = first + r;
    if (index >= static_cast<int>(entries.size())) break;
    const Entry& entry = entries[static_cast<size_t>(index)];
    canvas.Put(0, r + 1, index == level.selected ? '>' : ' ');
    // Text is capped at Width - 2 cells, starting at column 1, so the last column stays free for
    // the submenu marker.
    canvas.PutText(1, r + 1, entry.text, canvas.Width() - 2);
    if (entry.submenu) {
      canvas.Put(canvas.Width() - 1, r + 1, '>');
    } else if (const int length = DisplayCharset::Length(entry.value)) {
      // Values end a cell short of the edge, as LCDd shows them.
      canvas.PutText(canvas.Width() - 1 - length, r + 1, entry.value);
    }
  }
}
