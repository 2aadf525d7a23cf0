/*
 * Keeps a client's menu tree as a flat list of items, each pointing to its parent by id, with the
 * main menu as the item whose id is empty. Add and Find keep ids unique. Remove walks the parent
 * links to drop whole subtrees. Children rebuilds one menu's visible list by scanning in insertion
 * order.
 */
#include "server/ClientMenu.h"

#include <algorithm>

ClientMenu::ClientMenu() {
  Item main;
  main.type = Type::Menu;
  items.push_back(main);
}

bool ClientMenu::TypeFromName(const std::string& name, Type& type) {
  static const struct {
    const char* name;
    Type type;
  } kTypes[] = {{"menu", Type::Menu},       {"action", Type::Action},   {"checkbox", Type::Checkbox},
                {"ring", Type::Ring},       {"slider", Type::Slider},   {"numeric", Type::Numeric},
                {"alpha", Type::Alpha},     {"ip", Type::Ip}};
  for (const auto& entry : kTypes) {
    if (name == entry.name) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

ClientMenu::Item* ClientMenu::Find(const std::string& id) {
  for (Item& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

bool ClientMenu::Add(const std::string& parent, const std::string& id, Type type) {
  const Item* menu = Find(parent);
  // The parent must be an existing menu and the id unused, so Find never has two matches.
  if (!menu || menu->type != Type::Menu || Find(id)) return false;
  Item item;
  item.id = id;
  item.parent = parent;
  item.type = type;
  if (type == Type::Checkbox) item.value = "off";
  if (type == Type::Ring) item.value = "0";
  items.push_back(std::move(item));
  return true;
}

bool ClientMenu::Remove(const std::string& id) {
  if (id.empty() || !Find(id)) return false;
  std::vector<std::string> doomed{id};
  // doomed grows while it is walked, so descendants at any depth are found; indexing by i stays
  // valid across push_back.
  for (size_t i = 0; i < doomed.size(); ++i) {
    for (const Item& item : items) {
      if (item.parent == doomed[i] && !item.id.empty()) doomed.push_back(item.id);
    }
  }
  std::erase_if(items, [&](const Item& item) { return std::find(doomed.begin(), doomed.end(), item.id) != doomed.end(); });
  return true;
}

std::vector<const ClientMenu::Item*> ClientMenu::Children(const std::string& menuId) const {
  std::vector<const Item*> children;
  for (const Item& item : items) {
    if (!item.id.empty() && item.parent == menuId && !item.hidden) children.push_back(&item);
  }
  return children;
}
