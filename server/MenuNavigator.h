#pragma once

#include <string>
#include <vector>

#include "server/Canvas.h"

class ClientSession;

// The server's menu: opened with the menu key, it lists the clients that have a menu and
// walks their items with Up, Down, Enter (or Right) and Escape (or Left). Actions, checkboxes
// and rings answer the owning client with menuevent lines.
class MenuNavigator {
 public:
  bool IsOpen() const { return !levels.empty(); }
  void Open(const std::vector<ClientSession*>& clients);
  // Opens a client's menu straight away (menu_goto).
  void OpenAt(ClientSession& client, const std::string& menuId);
  void Close() { levels.clear(); }
  // Handles a key while open.
  void OnKey(const std::string& key, const std::vector<ClientSession*>& clients);
  // A client went away or changed its menu: drop levels that no longer exist.
  void Forget(const ClientSession& client);
  void Refresh(const std::vector<ClientSession*>& clients);
  void Paint(Canvas& canvas, const std::vector<ClientSession*>& clients, int64_t frame) const;

 private:
  struct Level {
    ClientSession* client = nullptr;  // null: the list of clients
    std::string menuId;
    int selected = 0;
  };
  struct Entry {
    std::string text;
    std::string value;  // shown at the right
    bool submenu = false;
  };
  std::vector<Entry> Entries(const Level& level, const std::vector<ClientSession*>& clients) const;
  std::vector<ClientSession*> WithMenus(const std::vector<ClientSession*>& clients) const;
  void Select(const std::vector<ClientSession*>& clients);

  std::vector<Level> levels;
};
