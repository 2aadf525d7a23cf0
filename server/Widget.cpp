/*
 * Translates a client's type word into Widget::Type by a linear search of a fixed table. Matching
 * is exact and case-sensitive. An unknown word returns false and leaves type unchanged.
 */
#include "server/Widget.h"

bool Widget::TypeFromName(const std::string& name, Type& type) {
  static const struct {
    const char* name;
    Type type;
  } kTypes[] = {
      {"string", Type::String}, {"title", Type::Title},       {"hbar", Type::HBar},
      {"vbar", Type::VBar},     {"pbar", Type::PBar},         {"icon", Type::Icon},
      {"scroller", Type::Scroller}, {"frame", Type::Frame}, {"num", Type::Num},
  };
  for (const auto& entry : kTypes) {
    if (name == entry.name) {
      type = entry.type;
      return true;
    }
  }
  return false;
}
