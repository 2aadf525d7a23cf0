#pragma once

#include <QWidget>
#include <array>
#include <string>

class CardHost;
class CLcdView;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;

// The "LCD" page: a text box mirrored to the display, LED toggles, contrast and backlight
// sliders, raw display instructions, and indicators for keys and infrared codes.
class CCardLCD : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTimerMs = 500;

  // timerMs 0 creates the timer but never starts it (tests call OnTimer themselves).
  explicit CCardLCD(CardHost& host, QWidget* parent = nullptr, int timerMs = kTimerMs);
  ~CCardLCD() override;

  void SendLeds();
  // Send the slider's value now; the sliders call them once per change the user commits
  // (a click, a wheel step, a key, the release of a drag).
  void SendContrast();
  void SendBacklight();
  void SendText();
  // Sends text, LEDs, contrast and backlight again and hides the key plates.
  void RefreshDisplay();
  // May be called from a reader thread: the change is queued to the page's thread.
  void ShowKeys(int first, int second);
  void ShowIrReceived();
  // The periodic tick: clears the infrared indicator and mirrors changed text.
  void OnTimer();
  // The "Commands" button.
  void OnCommands();

  int FirstKey() const { return firstKey; }
  int SecondKey() const { return secondKey; }
  const std::string& LastSentText() const { return lastSentText; }

  // Controls, for the main window and tests.
  QPlainTextEdit* TextBox() const { return textBox; }
  QPushButton* LedButton(int index) const { return ledButtons[index]; }
  QGroupBox* KeyMarker(int index) const { return keyMarkers[index]; }
  QSlider* ContrastSlider() const { return contrastSlider; }
  QSlider* BacklightSlider() const { return backlightSlider; }
  QProgressBar* IrIndicator() const { return irIndicator; }
  QLabel* ContrastValue() const { return contrastValue; }
  QLabel* BacklightValue() const { return backlightValue; }
  // What the tool has sent to the display, drawn as the module shows it.
  CLcdView* LiveView() const { return liveView; }
  QPushButton* CommandsButton() const { return commandsButton; }
  QTimer* Timer() const { return timer; }
  // Says when the text holds characters the display lacks or does not fit; hidden otherwise.
  QLabel* TextNote() const { return textNote; }

  static const char* StartText();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ApplyKeys(int first, int second);
  void OnSliderValue(QSlider* slider);
  void ShowSliderValues();
  // The bytes the sliders stand for, as the module takes them.
  int ContrastLevel() const;
  int BacklightLevel() const;
  // Which way is stronger, on the sliders and their values.
  static QString ContrastTip();
  static QString BacklightTip();

  CardHost& host;
  std::string lastSentText;
  int firstKey = 0;
  int secondKey = 0;
  QPlainTextEdit* textBox = nullptr;
  std::array<QPushButton*, 8> ledButtons{};
  QSlider* contrastSlider = nullptr;
  QSlider* backlightSlider = nullptr;
  QLabel* contrastValue = nullptr;
  QLabel* backlightValue = nullptr;
  // The levels last sent, so that a drag's release after a jump sends nothing twice.
  int sentContrast = -1;
  int sentBacklight = -1;
  std::array<QGroupBox*, 8> keyMarkers{};
  QProgressBar* irIndicator = nullptr;
  QPushButton* commandsButton = nullptr;
  QTimer* timer = nullptr;
  QLabel* textNote = nullptr;
  CLcdView* liveView = nullptr;
};
