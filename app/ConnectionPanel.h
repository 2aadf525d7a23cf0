#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// What the window shows while it has no working module: "Device not connected!" (or, during a
// mode switch the user asked for, where the switch goes), what it is doing about it (waiting
// for the module, or following it through the switch) with a bar, and the permission hint
// when a module was found that this user may not open.
class ConnectionPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ConnectionPanel(QWidget* parent = nullptr);
  ~ConnectionPanel() override;

  // Nothing going on (before the first search).
  void ShowIdle();
  // Watching the bus; with the hint when the last search lacked permission.
  void ShowWaiting(bool permissionHint);
  // A mode switch the user asked for: the headline says where it goes in place of "Device
  // not connected!" (the module is away on purpose), below it the text and the busy bar.
  void ShowSwitching(const QString& headline, const QString& text);
  // A mode switch that knows how far it is: the text, and the bar at permille of the most
  // the switch may take.
  void ShowSwitchProgress(const QString& text, int permille);

  // The headline: "Device not connected!" but during a mode switch.
  QLabel* NotConnectedLabel() const { return notConnected; }
  QLabel* ActivityLabel() const { return activity; }
  QLabel* HintLabel() const { return hint; }
  QProgressBar* BusyBar() const { return busy; }

  static const char* NotConnectedText() { return "Device not connected!"; }
  static const char* WaitingText();
  // What to do about a module this user may not open, in the system's own terms (a udev
  // rule on Linux): ConnectionPanelPosix.cpp, ConnectionPanelWindows.cpp.
  static const char* PermissionHint();

 private:
  QLabel* notConnected = nullptr;
  QLabel* activity = nullptr;
  QLabel* hint = nullptr;
  QProgressBar* busy = nullptr;
};
