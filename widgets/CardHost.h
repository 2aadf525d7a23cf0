#pragma once

#include <QFont>
#include <functional>
#include <string>

class HIDVorlix4x20;
class Prompter;
class DialogRunner;

// What a page needs of the main window: the command interface's protocol object (null
// when not connected), the mode switch, prompts, the text box font, the folder of the
// working files and where memory operations run.
class CardHost {
 public:
  virtual ~CardHost() = default;
  virtual HIDVorlix4x20* CommandProtocol() const = 0;
  virtual void SwitchDeviceMode() = 0;
  virtual Prompter& Prompts() = 0;
  virtual DialogRunner& Dialogs() = 0;
  virtual QFont TextFont() const = 0;
  // Where the working files (the splash and compare HEX files, the header, the dumps) go,
  // created when asked for; empty for the current folder.
  virtual std::string WorkFolder() { return {}; }
  std::string WorkFile(const std::string& name) {
    const std::string folder = WorkFolder();
    return folder.empty() ? name : folder + "/" + name;
  }
  // Runs a memory operation on the protocol object; the window runs it whole on a worker
  // thread and keeps painting (and refusing input) until it is over.
  virtual void RunOperation(const std::function<void()>& operation) { operation(); }
};
