#pragma once

#include <QFont>
#include <QIcon>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/ProgressPacer.h"
#include "app/ReportTapBackend.h"
#include "app/ResponsiveClock.h"
#include "app/SentDisplay.h"
#include "app/WindowPlacement.h"
#include "protocol/HIDGraphics.h"
#include "protocol/ModeSwitchTiming.h"
#include "session/ModuleSession.h"
#include "widgets/CardHost.h"
#include "widgets/LastFolderPrompter.h"

class CBaseClassForCards;
class QAction;
class Clock;
class ConnectionPanel;
class ModuleWatcher;
class DialogRunner;
class HIDDevice;
class HIDVorlix4x20;
class HidBackend;
class Prompter;
class QLabel;
class QStackedLayout;
class QTimer;

// The main window: connects to the module, shows its product and firmware version in the
// title, hosts the card sheet while a module works and the "Device not connected!" panel
// otherwise, watches for the module while it has none, switches the module's mode, and
// presents every device event. Waits on its thread keep the window painting.
class CVorlix4x20Dlg : public QWidget, public CardHost, public HIDGraphics {
  Q_OBJECT
 public:
  CVorlix4x20Dlg(HidBackend& backend, Clock& clock, Prompter& prompter, DialogRunner& dialogs,
                 QWidget* parent = nullptr);
  ~CVorlix4x20Dlg() override;

  // Connects for the first time, telling the user when that fails, and from then on
  // watches for the module whenever there is none. Call once the prompts can be shown
  // (the window exists).
  void InitialiseDialog();
  void Connect(bool verbose);
  // Asks, switches the module to its other mode and reconnects.
  void SwitchDeviceMode() override;
  // Shows the pages or the panel according to whether the module still works; watches for
  // the module when it does not.
  void RefreshDeviceState();
  // The watcher saw a module: lets go of a lost one and connects, quietly.
  void OnModuleAppeared();
  void ReleaseDevices();
  void ShowAbout();
  // From now on the window opens where it was last closed and is kept there when it
  // closes (the program's main window; tests leave the user's settings alone). False when
  // nothing was kept yet.
  bool RememberPlacement();

  // Called on reader threads for keys, infrared, version and device loss, and on the
  // window's thread for memory operations.
  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

  // CardHost
  HIDVorlix4x20* CommandProtocol() const override { return session.Protocol(); }
  // File dialogs start where the user last chose a file, or in the data folder.
  Prompter& Prompts() override { return filePrompts; }
  DialogRunner& Dialogs() override { return dialogs; }
  QFont TextFont() const override { return textFont; }
  // $XDG_DATA_HOME/vorlix4x20: the user's data folder, not wherever the program started.
  std::string WorkFolder() override;
  void RunOperation(const std::function<void()>& operation) override { liveClock.RunKeepingAlive(operation); }

  HIDVorlix4x20* InputProtocol() const { return session.InputProtocol(); }
  HIDDevice* CommandChannel() const { return session.Channel(); }
  HIDDevice* InputChannel() const { return session.InputChannel(); }
  CBaseClassForCards* CardSheet() const { return cardSheet; }
  QLabel* NotConnectedLabel() const;
  ConnectionPanel* Panel() const { return panel; }
  ModuleWatcher* Watcher() const { return watcher; }
  // True from the answered mode-switch question until the module is back or given up.
  bool Switching() const { return switching; }

  static constexpr int kSwitchTimeout = ModeSwitchTiming::kSwitchTimeout;
  static constexpr const char* kGoneDuringQuestion =
      "The module went away while the question was open, so its mode was not switched.";
  static constexpr const char* kCloseDuringOperation =
      "The module's memory is being written or read; closing now would cut the operation off.\n"
      "Abort it? Yes stops it at the next request, leaves the module as a failed write does and "
      "closes the window once the result is shown; No lets it finish and keeps the window open. "
      "Should it end first, this question goes away and the window closes after its result.";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowPages(bool connected);
  void SetTitle(const QString& title);
  void StartWatching();
  // The module is open: title, pages for its mode, and in normal mode the display and the
  // input-only interface.
  void ShowConnected();
  void SetSwitching(bool on);
  // After a mode switch: the keys go back to the control that had them, or into the page.
  void RestoreFocus(QWidget* focused);
  // An output report went to the module: the live views follow what it changed.
  void OnReportSent(const std::vector<uint8_t>& report);
  void ShowSentDisplay();
  void ShowVersionTitle();
  void PresentResult(bool quiet, const std::string& text);
  void ShowProgress(const ProgressPacer::Step& step, bool withWords);
  void ResetProgress();
  bool Working() const;
  std::string NotFoundMessage() const;
  static std::string NoFirmwareMessage();

  Clock& clock;
  ResponsiveClock liveClock;  // the protocol objects' and the mode switch's waits
  ProgressPacer progress;     // memory operations' progress, on the way to the active page
  Prompter& prompter;
  LastFolderPrompter filePrompts;
  DialogRunner& dialogs;
  QIcon windowIcon;
  CBaseClassForCards* cardSheet = nullptr;  // owned; deleted after the device objects
  QFont textFont;
  ReportTapBackend tapBackend;  // the search's HID access, with the sent reports seen
  SentDisplay sentDisplay;
  ModuleSession session;  // the module's channels and protocol objects
  ConnectionPanel* panel = nullptr;
  bool askingToClose = false;  // the close question is up
  // The operation ended while the close question was up, and took the question back.
  bool closeQuestionWithdrawn = false;
  // The user asked to close during an operation: the window closes once it is over and its
  // result was shown.
  bool closeAfterOperation = false;
  ModuleWatcher* watcher = nullptr;
  QTimer* appearedLater = nullptr;  // a module that came at a busy moment, looked at again
  QAction* aboutAction = nullptr;
  std::unique_ptr<WindowPlacement> placement;
  QStackedLayout* stack = nullptr;
  bool switching = false;
  bool followingSwitch = false;  // the switch is away following the module; titles are its own
  // What a firmware write that the module's leaving cut short left behind: said when the
  // module is back. Empty when there is nothing to say.
  std::string unfinishedFirmware;
  // Counts the sets of device objects, so that a loss reported by a set already gone is
  // told apart from a loss of the current one (which may still look open for a moment).
  std::atomic<int> deviceGeneration{0};
  bool currentLost = false;
};
