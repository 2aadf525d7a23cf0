#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

class CVorlix4x20Dlg;
class Clock;
class HidBackend;
class QWidget;
class ModuleEmulator;

// The application: reads the command line, picks the HID access (USB, or the built-in
// virtual module with --simulate), and runs the main window until it is closed.
class CVorlix4x20App {
 public:
  struct Options {
    bool simulate = false;
    bool flasher = false;  // the virtual module starts in flasher mode
    QString simState;      // --sim-state FILE: the virtual module is loaded from and saved to it
    QString simProfile = QStringLiteral("friendly");  // --sim-profile strict|friendly
    int32_t traceLevel;    // --trace LEVEL; without it, real faults only
    QString screenshot;    // debugging aid: grab the windows into this PNG and quit
    QString error;         // set when the command line is not understood
    Options();
  };

  // What the command line asks for before any window: help, the version, a run, or
  // nothing but a usage error.
  enum class Request { Run, Help, Version, Error };
  // Reads the command line before there is a display, so that help, the version and a
  // usage error need none. Qt's own options (one dash: -platform offscreen) are passed
  // over; error receives the usage error.
  static Request EarlyRequest(int argc, char** argv, QString* error);

  // The command line without Qt's own options, program name first.
  static Options ParseArguments(const QStringList& arguments);
  static std::string Usage();
  static const char* Version();

  // Returns the process's exit status.
  int Run(int& argc, char** argv);

  // Places the main window where it was closed (or in the middle of the screen, or beside
  // the virtual module's window when there is one), shows both, and makes the first connect
  // once the main window is on the screen.
  static void ShowWindows(CVorlix4x20Dlg& mainWindow, QWidget* moduleWindow);

 private:
  // The main window (and the virtual module's, when there is one) until the program ends.
  static int RunWindows(const Options& options, HidBackend& backend, Clock& clock, ModuleEmulator* module);
};
