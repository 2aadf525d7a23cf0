/*
 * Shows a ModuleEmulator in a window and drives its inputs: the key buttons report presses, one
 * button sends infrared codes and a checkable button unplugs and plugs the module. Refresh pulls
 * the display, LEDs, mode and attachment state out of the module. It runs at construction, after
 * each plug toggle, and through a change listener that folds a burst of changes into one queued
 * call on the application's thread. A separate timer flips the blink phase of the display whatever
 * the module does. The destructor removes the listener.
 */
#include "app/CVirtualModuleWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "emulator/ModuleEmulator.h"
#include "widgets/CLcdView.h"

namespace {

// The phase flips every 400 ms, so one on-and-off cycle lasts 800 ms.
constexpr int kBlinkMs = 400;  // the controller blinks at roughly 1 Hz
constexpr int kLedSize = 16;

// A radius of half the 16-pixel size, 8, draws each LED as a round dot.
QString LedStyle(bool lit) {
  return QStringLiteral("border-radius: %1px; border: 1px solid #303030; background: %2;")
      .arg(kLedSize / 2)
      .arg(lit ? QStringLiteral("#ff3b2f") : QStringLiteral("#4a1c1a"));
}

}  // namespace

CVirtualModuleWindow::CVirtualModuleWindow(ModuleEmulator& module, QWidget* parent)
    : QWidget(parent, Qt::Window), module(module), refreshPending(std::make_shared<std::atomic<bool>>(false)) {
  setWindowTitle(QStringLiteral("Virtual module"));

  statusLabel = new QLabel(this);
  display = new CLcdView(this);

  auto* panel = new QGridLayout;
  // LED i goes in row 0 and key i in row 1 of the same column.
  for (int i = 0; i < kKeys; ++i) {
    leds[i] = new QLabel(this);
    leds[i]->setFixedSize(kLedSize, kLedSize);
    leds[i]->setToolTip(QStringLiteral("LED%1").arg(i + 1));
    panel->addWidget(leds[i], 0, i, Qt::AlignHCenter);

    keyButtons[i] = new QPushButton(QStringLiteral("Key %1").arg(i + 1), this);
    keyButtons[i]->setAutoDefault(false);
    // Keys are reported numbered from 1: the fourth button (i = 3) sends PressKeys(4, 0).
    int key = i + 1;
    // A key counts as held while the mouse button is down on it.
    connect(keyButtons[i], &QPushButton::pressed, this, [this, key] { this->module.PressKeys(key, 0); });
    // Releasing any button reports no keys held at all.
    connect(keyButtons[i], &QPushButton::released, this, [this] { this->module.PressKeys(0, 0); });
    panel->addWidget(keyButtons[i], 1, i);
  }

  infraredButton = new QPushButton(QStringLiteral("Send infrared code"), this);
  connect(infraredButton, &QPushButton::clicked, this, &CVirtualModuleWindow::SendInfrared);
  plugButton = new QPushButton(QStringLiteral("Unplug"), this);
  plugButton->setCheckable(true);
  connect(plugButton, &QPushButton::toggled, this, &CVirtualModuleWindow::TogglePlug);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(infraredButton);
  buttons->addStretch(1);
  buttons->addWidget(plugButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(statusLabel);
  layout->addWidget(display, 0, Qt::AlignHCenter);
  layout->addLayout(panel);
  layout->addLayout(buttons);
  // The window takes its size hint and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  blinkTimer = new QTimer(this);
  blinkTimer->setInterval(kBlinkMs);
  connect(blinkTimer, &QTimer::timeout, this, [this] {
    blinkPhase = !blinkPhase;
    display->SetBlinkPhase(blinkPhase);
  });
  blinkTimer->start();

  // The module reports changes on whichever thread made them; the window reads the
  // state on its own thread, once per burst of changes.
  QPointer<CVirtualModuleWindow> self(this);
  // The lambda holds the flag by shared_ptr and the window only by QPointer, so a late call from
  // the module finds the flag alive and skips Refresh once the window is gone.
  std::shared_ptr<std::atomic<bool>> pending = refreshPending;
  module.SetChangeListener([self, pending] {
    // exchange returns the old value, so only the first change after a refresh queues a call:
    // three changes made before the event loop runs give one Refresh.
    if (pending->exchange(true)) return;
    QMetaObject::invokeMethod(
        qApp,
        [self, pending] {
          // Clearing the flag before Refresh lets a change made during or after it queue another
          // call.
          pending->store(false);
          if (self) self->Refresh();
        },
        Qt::QueuedConnection);
  });
  Refresh();
}

// Without this, the module would keep queueing calls for a window that no longer exists.
CVirtualModuleWindow::~CVirtualModuleWindow() { module.SetChangeListener(nullptr); }

// Bit i of Leds() lights LED i: a value of 0x05 lights the first and third.
bool CVirtualModuleWindow::LedLit(int index) const { return (module.Leds() >> index) & 1; }

void CVirtualModuleWindow::Refresh() {
  CLcdView::State state;
  state.powered = module.Attached();
  state.rows = module.DisplayRows();
  state.glyphs = module.Glyphs();
  state.backlight = module.Backlight();
  state.contrast = module.Contrast();
  state.displayOn = module.DisplayOn();
  state.cursorOn = module.CursorOn();
  state.blinkOn = module.BlinkOn();
  state.cursorAddress = module.CursorAddress();
  display->SetState(state);

  // An unpowered module shows every LED dark.
  for (int i = 0; i < kLeds; ++i) leds[i]->setStyleSheet(LedStyle(state.powered && LedLit(i)));

  bool flasher = module.CurrentMode() == ModuleEmulator::Mode::Flasher;
  // The boot loader reads neither keys nor the infrared receiver.
  bool inputs = state.powered && !flasher;
  for (QPushButton* key : keyButtons) key->setEnabled(inputs);
  infraredButton->setEnabled(inputs);
  QString text = QStringLiteral("%1 mode, product id %2")
                     .arg(flasher ? QStringLiteral("Flasher") : QStringLiteral("Normal"))
                     .arg(QString::number(module.ProductId(), 16).rightJustified(4, QLatin1Char('0')).toUpper());
  // A module that is not attached reads "Unplugged" when the plug button is checked, and
  // "Restarting ..." otherwise.
  if (!module.Attached()) {
    text = plugButton->isChecked() ? QStringLiteral("Unplugged") : QStringLiteral("Restarting ...");
  }
  statusLabel->setText(text);
}

void CVirtualModuleWindow::SendInfrared() {
  // A four-byte remote-control code: address, its complement, command, its complement.
  uint8_t command = infraredCount++;
  module.SendInfrared({0x20, 0xDF, command, static_cast<uint8_t>(~command)});
}

void CVirtualModuleWindow::TogglePlug(bool unplugged) {
  plugButton->setText(unplugged ? QStringLiteral("Plug in") : QStringLiteral("Unplug"));
  if (unplugged) {
    module.Unplug();
  } else {
    module.Plug();
  }
  // Refreshing here updates the status text at once, since that text depends on the button's
  // checked state.
  Refresh();
}
