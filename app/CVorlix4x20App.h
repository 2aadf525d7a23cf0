#pragma once

#include <QString>
#include <QStringList>
#include <string>

// The application: reads the command line, picks the HID access (USB, or the built-in
// virtual module with --simulate), and runs the main window until it is closed.
class CVorlix4x20App {
 public:
  struct Options {
    bool simulate = false;
    bool flasher = false;  // the virtual module starts in flasher mode
    QString simProfile = QStringLiteral("friendly");  // --sim-profile strict|friendly
    QString screenshot;    // debugging aid: grab the windows into this PNG and quit
    QString error;         // set when the command line is not understood
  };

  static Options ParseArguments(const QStringList& arguments);
  static std::string Usage();

  // Returns the process's exit status.
  int Run(int& argc, char** argv);
};
