#pragma once

#include <QWidget>
#include <array>
#include <atomic>
#include <memory>

class CLcdView;
class ModuleEmulator;
class QLabel;
class QPushButton;
class QTimer;

// "Virtual module": the built-in stand-in for the USB module as its user sees it — the
// display, the eight LEDs, eight keys that send key reports, an infrared button, and a
// switch to pull it off the bus and back.
class CVirtualModuleWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kKeys = 8;
  static constexpr int kLeds = 8;

  explicit CVirtualModuleWindow(ModuleEmulator& module, QWidget* parent = nullptr);
  ~CVirtualModuleWindow() override;

  // Reads the module's state into the window.
  void Refresh();

  CLcdView* Display() const { return display; }
  QPushButton* KeyButton(int index) const { return keyButtons[index]; }
  QLabel* Led(int index) const { return leds[index]; }
  bool LedLit(int index) const;
  QPushButton* InfraredButton() const { return infraredButton; }
  QPushButton* PlugButton() const { return plugButton; }
  QLabel* StatusLabel() const { return statusLabel; }

 private:
  void SendInfrared();
  void TogglePlug(bool unplugged);

  ModuleEmulator& module;
  // Shared with the module's listener, which may outlive this window on another thread.
  std::shared_ptr<std::atomic<bool>> refreshPending;
  CLcdView* display = nullptr;
  QLabel* statusLabel = nullptr;
  std::array<QLabel*, kLeds> leds{};
  std::array<QPushButton*, kKeys> keyButtons{};
  QPushButton* infraredButton = nullptr;
  QPushButton* plugButton = nullptr;
  QTimer* blinkTimer = nullptr;
  bool blinkPhase = false;
  uint8_t infraredCount = 0;
};
