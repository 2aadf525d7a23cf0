#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// What the window shows while it has no working module: "Device not connected!", what it is
// doing about it (waiting for the module, or following it through a mode switch) with a
// bar, and the permission hint when a module was found that this user
// may not open.
class ConnectionPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ConnectionPanel(QWidget* parent = nullptr);
  ~ConnectionPanel() override;

  // Nothing going on (before the first search).
  void ShowIdle();
  // Watching the bus; with the hint when the last search lacked permission.
  void ShowWaiting(bool permissionHint);
  // A mode switch in progress: the given text, and the busy bar.
  void ShowSwitching(const QString& text);
  // A mode switch that knows how far it is: the text, and the bar at permille of the most
  // the switch may take.
  void ShowSwitchProgress(const QString& text, int permille);

  QLabel* NotConnectedLabel() const { return notConnected; }
  QLabel* ActivityLabel() const { return activity; }
  QLabel* HintLabel() const { return hint; }
  QProgressBar* BusyBar() const { return busy; }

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
