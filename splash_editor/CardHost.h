#pragma once

#include <QFont>

class HIDVorlix4x20;
class Prompter;
class DialogRunner;

// What a page needs of the main window: the command interface's protocol object (null
// when not connected), the mode switch, prompts and the text box font.
class CardHost {
 public:
  virtual ~CardHost() = default;
  virtual HIDVorlix4x20* CommandProtocol() const = 0;
  virtual void SwitchDeviceMode() = 0;
  virtual Prompter& Prompts() = 0;
  virtual DialogRunner& Dialogs() = 0;
  virtual QFont TextFont() const = 0;
};
