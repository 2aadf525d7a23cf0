#pragma once

#include <string>
#include <vector>

// The menu a client adds to the server's menu: its items by id; "" is the client's main
// menu, which exists from the start.
class ClientMenu {
 public:
  enum class Type { Menu, Action, Checkbox, Ring, Slider, Numeric, Alpha, Ip };
  enum class Result { None, Close, Quit };

  struct Item {
    std::string id;
    std::string parent;
    Type type = Type::Action;
    std::string text;
    bool hidden = false;
    std::string value;                 // checkbox: off/on/gray; ring: index; others: as set
    std::vector<std::string> strings;  // ring
    bool allowGray = false;
    Result result = Result::None;
  };

  ClientMenu();
  static bool TypeFromName(const std::string& name, Type& type);

  Item* Find(const std::string& id);
  // False when the parent is no menu or the id is taken.
  bool Add(const std::string& parent, const std::string& id, Type type);
  // Removes the item and everything under it; false when absent (the main menu stays).
  bool Remove(const std::string& id);
  // The visible items of a menu, in the order they were added.
  std::vector<const Item*> Children(const std::string& menuId) const;
  bool Empty() const { return items.size() <= 1; }

 private:
  std::vector<Item> items;
};
