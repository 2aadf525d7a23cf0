/*
 * Turns a slider position into a whole percentage text.
 */
#include "widgets/PercentText.h"

std::string PercentText(int position, int maximum) {
  return std::to_string(position * 100 / maximum) + " %";
}
