#pragma once

#include <cstdint>

// Kinds of splash items. 9..12 exist only as the new-item chooser's answer: editing turns
// each into a series of ordinary items, so no list, image or export ever holds them.
enum SplashItemKind : int32_t {
  NoKind = -1,
  Brightness = 0,
  Contrast = 1,
  Text = 2,
  Timer = 3,
  Command = 4,
  Led = 5,
  Font = 6,
  CycleStart = 7,
  CycleStop = 8,
  BrightnessAutofade = 9,
  ContrastAutofade = 10,
  TextAutoscroll = 11,
  LedAutoscroll = 12,
};

// One item of the splash script. A tagged record: `kind` says which of the fields below
// mean something; the others keep their defaults.
struct SplashItem {
  int32_t kind = NoKind;

  // Brightness: 0..20. Contrast: 0..255, the byte sent (the editors show 255 - level).
  int32_t level = 0;

  // Text and Font: the waits and flags of their two records.
  int32_t instrWait = 100;
  int32_t instrFlags = 0;
  int32_t dataWait = 64;
  int32_t dataFlags = 1;

  // Text: row 0..3 (a decoded address may give up to 7), column 0..19, length 0..20.
  int32_t row = 0;
  int32_t column = 0;
  int32_t length = 0;
  uint8_t text[21] = {};

  // Timer: steps of 100 ms; 65535 waits forever.
  int32_t delay = 0;

  // Command: up to 10 display-controller instructions, each with the wait after it.
  int32_t flags = 0;
  int32_t count = 0;
  int32_t waits[10] = {};
  int32_t instructions[10] = {};

  // Led: bit i lights LED i + 1.
  int32_t mask = 0;

  // Font: custom character 0..7; eight rows, top first, bit 4 the leftmost pixel.
  int32_t character = 0;
  uint8_t glyph[8] = {};

  // CycleStart: 0..65535.
  int32_t repeatCount = 0;

  // Equal in the fields that the kind uses (text up to length, instructions up to count);
  // the other fields are leftovers and do not count.
  bool operator==(const SplashItem& other) const;
};
