#pragma once

#include <string>

// One widget of a screen, as the client last set it.
struct Widget {
  enum class Type { String, Title, HBar, VBar, PBar, Icon, Scroller, Frame, Num };

  std::string id;
  Type type = Type::String;
  std::string frame;  // the frame it sits in; empty: the screen itself
  bool set = false;   // nothing is drawn before the first widget_set
  int x = 1;          // 1-based, as clients count
  int y = 1;
  int value = 0;      // bar length in pixels, pbar promille, big digit
  int right = 1;      // scroller and frame: lower right corner
  int bottom = 1;
  int width = 0;      // frame: inner size; pbar: width in cells
  int height = 0;
  char direction = 'h';
  int speed = 1;
  std::string text;   // string, title, scroller text; icon name; pbar's begin label
  std::string endText;  // pbar's end label

  // The word clients use for the type, and back.
  static bool TypeFromName(const std::string& name, Type& type);
};
