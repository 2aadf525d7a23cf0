#pragma once

#include <QFont>
#include <QIcon>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "hid/HIDDevices.h"
#include "protocol/HIDGraphics.h"
#include "splash_editor/CardHost.h"

class CBaseClassForCards;
class Clock;
class DialogRunner;
class HIDDevice;
class HIDVorlix4x20;
class HidBackend;
class Prompter;
class QLabel;
class QStackedLayout;

// The main window: connects to the module, shows its product and firmware version in the
// title, hosts the card sheet while a module works and the "Device not connected!" label
// otherwise, switches the module's mode, and presents every device event.
class CVorlix4x20Dlg : public QWidget, public CardHost, public HIDGraphics {
  Q_OBJECT
 public:
  CVorlix4x20Dlg(HidBackend& backend, Clock& clock, Prompter& prompter, DialogRunner& dialogs,
                 QWidget* parent = nullptr);
  ~CVorlix4x20Dlg() override;

  // Connects for the first time, telling the user when that fails. Call once the prompts
  // can be shown (the window exists).
  void InitialiseDialog();
  void Connect(bool verbose);
  // Asks, switches the module to its other mode and reconnects.
  void SwitchDeviceMode() override;
  // Shows the pages or the label according to whether the module still works.
  void RefreshDeviceState();
  void ReleaseDevices();
  void ShowAbout();

  // Called on reader threads for keys, infrared, version and device loss, and on the
  // window's thread for memory operations.
  void OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) override;

  // CardHost
  HIDVorlix4x20* CommandProtocol() const override { return commandProtocol.get(); }
  Prompter& Prompts() override { return prompter; }
  DialogRunner& Dialogs() override { return dialogs; }
  QFont TextFont() const override { return textFont; }

  HIDVorlix4x20* InputProtocol() const { return inputProtocol.get(); }
  HIDDevice* CommandChannel() const { return commandChannel.get(); }
  HIDDevice* InputChannel() const { return inputChannel.get(); }
  CBaseClassForCards* CardSheet() const { return cardSheet; }
  QLabel* NotConnectedLabel() const { return notConnectedLabel; }

  static constexpr int kSwitchTimeout = 5000;
  static constexpr int kRestartSleepMs = 6000;
  static constexpr int kRetrySleepMs = 2000;
  static constexpr int kSilentAttempts = 5;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowPages(bool connected);
  void SetTitle(const QString& title);
  void RepaintNow();
  void ShowVersionTitle();
  void PresentResult(bool quiet, const std::string& text);
  void ShowProgress(const std::string& text, int32_t total, uint32_t current);
  void ResetProgress();
  bool Working() const;
  std::string NotFoundMessage() const;
  static std::string NoFirmwareMessage();

  Clock& clock;
  Prompter& prompter;
  DialogRunner& dialogs;
  QIcon windowIcon;
  CBaseClassForCards* cardSheet = nullptr;  // owned; deleted after the device objects
  QFont textFont;
  HIDDevices deviceSearch;
  std::unique_ptr<HIDDevice> commandChannel;
  std::unique_ptr<HIDDevice> inputChannel;
  std::unique_ptr<HIDVorlix4x20> commandProtocol;
  std::unique_ptr<HIDVorlix4x20> inputProtocol;
  QLabel* notConnectedLabel = nullptr;
  QStackedLayout* stack = nullptr;
};
