#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/Clock.h"

class CardHost;
class CLcdView;
class CListImageCtrl;
class ModuleFirmware;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class SplashPlayer;

// "Splash preview": plays the editor's list as the module would play it after an upload,
// without a module. The list is encoded as an upload encodes it ("lcd.ini" included) and
// played on a model of the module: the display, its backlight and contrast, and the eight
// LEDs, drawn as in the virtual module window. Play, pause, single step, restart and a
// speed of 1/4x to 4x; the row being played is highlighted in the editor's list, and rows
// that do not fit the module's budget are shown struck out, since an upload cuts them. A
// splash whose text would stay invisible, the display never being switched on, is pointed
// out with the fix the upload offers.
class CSplashPreview : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLeds = 8;
  static constexpr int kFrameMs = 20;
  // Without a module the budget is that of a module with this much splash memory.
  static constexpr int kAssumedMemory = 1024;

  // The host's module, when one is connected, sets the budget. The clock paces the playing
  // (tests pass their own and call Tick).
  CSplashPreview(CListImageCtrl& list, const CardHost& host, Clock& clock = Clock::Real(), QWidget* parent = nullptr);
  ~CSplashPreview() override;

  // Encodes the list again and plays it from the start; playing or paused as before.
  void Restart();
  // Plays on; at the end (or held forever) from the start again.
  void Play();
  void Pause();
  // Pauses and plays the next item whole.
  void Step();
  void SetSpeed(double factor);
  // One frame: the splash moves on by the clock's time since the last frame times the speed.
  void Tick();

  bool IsPlaying() const { return playing; }
  double Speed() const { return speed; }
  const SplashPlayer& Player() const { return *player; }
  int32_t Budget() const { return budget; }
  // Items of the list in the image; the rest is cut.
  int PlacedItems() const { return placedItems; }
  // The whole image fits: an upload would take it.
  bool Fits() const { return fits; }
  int HighlightedRow() const { return highlighted; }

  CLcdView* Display() const { return display; }
  bool LedLit(int index) const;
  QPushButton* PlayButton() const { return playButton; }
  QPushButton* StepButton() const { return stepButton; }
  QPushButton* RestartButton() const { return restartButton; }
  QComboBox* SpeedBox() const { return speedBox; }
  QLabel* TimeLabel() const { return timeLabel; }
  QLabel* StatusLabel() const { return statusLabel; }
  QLabel* BudgetLabel() const { return budgetLabel; }
  QLabel* CutLabel() const { return cutLabel; }
  // Shown while the list's text would stay invisible: the display is never switched on.
  QLabel* DisplayOffLabel() const { return displayOffLabel; }
  QPushButton* DisplayOnButton() const { return displayOnButton; }

 private:
  void BuildControls();
  void Encode();
  void Show();
  void ShowRows();
  void Highlight(int row);
  void ClearMarks();
  void AddDisplayOn();

  QPointer<CListImageCtrl> list;
  const CardHost& host;
  Clock& clock;
  std::unique_ptr<ModuleFirmware> firmware;
  std::unique_ptr<SplashPlayer> player;
  std::vector<uint8_t> image;
  int32_t budget = 0;
  int placedItems = 0;
  bool fits = false;
  int highlighted = -1;

  bool playing = false;
  double speed = 1.0;
  Clock::Duration lastFrame{0};
  double splashMs = 0;  // the splash's time, fractions kept at slow speeds

  CLcdView* display = nullptr;
  std::array<QLabel*, kLeds> leds{};
  QPushButton* playButton = nullptr;
  QPushButton* stepButton = nullptr;
  QPushButton* restartButton = nullptr;
  QComboBox* speedBox = nullptr;
  QLabel* timeLabel = nullptr;
  QLabel* statusLabel = nullptr;
  QLabel* budgetLabel = nullptr;
  QLabel* cutLabel = nullptr;
  QWidget* displayOffHint = nullptr;
  QLabel* displayOffLabel = nullptr;
  QPushButton* displayOnButton = nullptr;
  QTimer* frameTimer = nullptr;
};
