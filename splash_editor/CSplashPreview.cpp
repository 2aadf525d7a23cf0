/*
 * Encodes the editor's list exactly as an upload would and plays the resulting image on a model of
 * the module, drawing the model's display and LEDs after every change. Restart re-encodes, powers
 * up the firmware model and starts the player on the new image. Play, Pause, Step and SetSpeed
 * move the splash time, and Tick turns elapsed clock time, scaled by the speed, into a target time
 * for the player. Show then copies the model's state into the LCD view, the LEDs, the status line
 * and the highlighted row, while ShowRows strikes out the rows that were cut. The list is held
 * through a QPointer, so each method that touches it checks it first.
 */
#include "splash_editor/CSplashPreview.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <cmath>

#include "emulator/ModuleFirmware.h"
#include "emulator/SplashPlayer.h"
#include "protocol/HIDVorlix4x20.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashFigures.h"
#include "splash/SplashText.h"
#include "splash/SplashVisibility.h"
#include "splash_editor/CListImageCtrl.h"
#include "splash_editor/SplashListRows.h"
#include "widgets/CLcdView.h"
#include "widgets/CardHost.h"
#include "widgets/KeyBindings.h"
#include "widgets/ThemeColors.h"

namespace {

// Side of each square LED label in pixels; the border radius is half of it, so 16 gives a radius
// of 8 and the square is drawn as a circle.
constexpr int kLedSize = 16;
// Half-period of the display's blink in splash time: Show takes (elapsed / 400) % 2, so 500 ms
// gives 1 and the blink phase is on, while 900 ms gives 0 and it is off.
constexpr int kBlinkMs = 400;

// Style sheet for one LED: a bright red fill when lit and a dark red one when off, both with the
// same thin border.
QString LedStyle(bool lit) {
  return QStringLiteral("border-radius: %1px; border: 1px solid #303030; background: %2;")
      .arg(kLedSize / 2)
      .arg(lit ? QStringLiteral("#ff3b2f") : QStringLiteral("#4a1c1a"));
}

// Works on a copy of the label's palette, so only WindowText changes, taking the theme's warning
// colour for that palette.
void SetWarningColor(QLabel* label) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ThemeColors::Warning(palette));
  label->setPalette(palette);
}

// Tenths of a second, cut rather than rounded: the display changes when the time says so.
QString Seconds(std::chrono::milliseconds t) { return QString::number((t.count() / 100) / 10.0, 'f', 1) + " s"; }

}  // namespace

// The firmware model is created before the player because the player is built on a reference to
// it; the header declares them in the same order, so the initialisation order holds.
CSplashPreview::CSplashPreview(CListImageCtrl& list, const CardHost& host, Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window),
      list(&list),
      host(host),
      clock(clock),
      firmware(std::make_unique<ModuleFirmware>()),
      player(std::make_unique<SplashPlayer>(*firmware)) {
  setWindowTitle(QStringLiteral("Splash preview"));
  // The controls must exist before Restart runs, because Encode and Show write to the labels, the
  // list marks and the buttons.
  BuildControls();
  // Encodes and shows the initial state at once, so the window opens with the list's budget, its
  // cut rows and the status "Ready".
  Restart();
}

// Leaves the editor's list without a highlighted row and without strike-outs; if the list is
// already gone, the QPointer is null and nothing is done.
CSplashPreview::~CSplashPreview() { ClearMarks(); }

void CSplashPreview::BuildControls() {
  display = new CLcdView(this);

  auto* ledRow = new QHBoxLayout;
  ledRow->addStretch(1);
  // One label per LED, with tooltips numbered from LED1; each one is styled by Show, not here.
  for (int i = 0; i < kLeds; ++i) {
    leds[i] = new QLabel(this);
    leds[i]->setFixedSize(kLedSize, kLedSize);
    leds[i]->setToolTip(QStringLiteral("LED%1").arg(i + 1));
    ledRow->addWidget(leds[i]);
    ledRow->addSpacing(18);
  }
  ledRow->addStretch(1);

  // Makes a button that calls a member action. Auto-default is kept off so that pressing Enter
  // does not press the button.
  auto button = [this](const QString& text, void (CSplashPreview::*action)()) {
    auto* b = new QPushButton(text, this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, action);
    return b;
  };
  playButton = new QPushButton(this);
  playButton->setAutoDefault(false);
  // A single button toggles between the two states, decided by the playing flag; Show keeps its
  // text in step with that flag.
  connect(playButton, &QPushButton::clicked, this, [this] { playing ? Pause() : Play(); });
  stepButton = button(QStringLiteral("Step"), &CSplashPreview::Step);
  stepButton->setToolTip(QStringLiteral("Play the next item and stop"));
  restartButton = button(QStringLiteral("Restart"), &CSplashPreview::Restart);
  restartButton->setToolTip(QStringLiteral("Take the list as it is now and play it from the start"));

  speedBox = new QComboBox(this);
  // Each entry stores its factor as item data; index 2 is 1×, which matches the initial speed of
  // 1.0.
  const struct {
    const char* text;
    double factor;
  } speeds[] = {{"\u00BC\u00D7", 0.25}, {"\u00BD\u00D7", 0.5}, {"1\u00D7", 1.0}, {"2\u00D7", 2.0}, {"4\u00D7", 4.0}};
  for (const auto& s : speeds) speedBox->addItem(QString::fromUtf8(s.text), s.factor);
  // The initial index is set before the signal is connected, so setting it does not call SetSpeed.
  speedBox->setCurrentIndex(2);
  // The factor stored on the chosen entry becomes the speed.
  connect(speedBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { SetSpeed(speedBox->itemData(index).toDouble()); });

  // A minimum width keeps the controls row from shifting as the number of digits in the time
  // changes.
  timeLabel = new QLabel(this);
  timeLabel->setMinimumWidth(70);
  timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont timeFont = timeLabel->font();
  timeFont.setBold(true);
  timeLabel->setFont(timeFont);

  auto* controls = new QHBoxLayout;
  controls->addWidget(playButton);
  controls->addWidget(stepButton);
  controls->addWidget(restartButton);
  controls->addSpacing(12);
  controls->addWidget(new QLabel(QStringLiteral("Speed:"), this));
  controls->addWidget(speedBox);
  controls->addStretch(1);
  controls->addWidget(new QLabel(QStringLiteral("Splash time:"), this));
  controls->addWidget(timeLabel);

  statusLabel = new QLabel(this);
  statusLabel->setFrameShape(QFrame::Panel);
  statusLabel->setFrameShadow(QFrame::Sunken);
  budgetLabel = new QLabel(this);
  budgetLabel->setWordWrap(true);
  cutLabel = new QLabel(this);
  cutLabel->setWordWrap(true);
  SetWarningColor(cutLabel);

  // Label and button share one container, so Encode can show or hide the whole hint with a single
  // call.
  displayOffHint = new QWidget(this);
  displayOffLabel = new QLabel(QString::fromUtf8(SplashVisibility::kHint), displayOffHint);
  displayOffLabel->setWordWrap(true);
  SetWarningColor(displayOffLabel);
  displayOnButton = new QPushButton(QStringLiteral("Add 'Display ON'"), displayOffHint);
  displayOnButton->setAutoDefault(false);
  displayOnButton->setToolTip(QStringLiteral("Insert a command that switches the display on as the first item"));
  connect(displayOnButton, &QPushButton::clicked, this, &CSplashPreview::AddDisplayOn);
  auto* hintRow = new QHBoxLayout(displayOffHint);
  hintRow->setContentsMargins(0, 0, 0, 0);
  hintRow->addWidget(displayOffLabel, 1);
  hintRow->addWidget(displayOnButton, 0, Qt::AlignVCenter);

  // What the module does where the splash format leaves it open, so that the author knows
  // what the preview assumed.
  auto* rules = new QLabel(
      QStringLiteral("A repeat count of 0 plays its block once, like 1. A block still open at the end of "
                     "the list is not repeated: the splash ends there. A wait of 65535 holds the splash "
                     "for ever. The waits inside display instructions and text take no time."),
      this);
  rules->setWordWrap(true);
  rules->setForegroundRole(QPalette::PlaceholderText);

  // Top to bottom: the display, the LEDs, the controls, then the status, budget, cut, display-off
  // and rules notes.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(display, 0, Qt::AlignHCenter);
  layout->addLayout(ledRow);
  layout->addLayout(controls);
  layout->addWidget(statusLabel);
  layout->addWidget(budgetLabel);
  layout->addWidget(cutLabel);
  layout->addWidget(displayOffHint);
  layout->addWidget(rules);
  // The window follows its content: the note on cut items comes and goes.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Escape closes the preview window.
  KeyBindings::Attach(this, {{Qt::Key_Escape, [this] { close(); }}});

  // The timer only paces the redraws. Tick measures the real time since the last frame, so a late
  // timeout does not slow the splash.
  frameTimer = new QTimer(this);
  frameTimer->setInterval(kFrameMs);
  connect(frameTimer, &QTimer::timeout, this, &CSplashPreview::Tick);
}

// Each piece of state is reset first, so an early return for a missing list leaves an empty image,
// no placed items and no fit.
void CSplashPreview::Encode() {
  // Any old highlight is cleared before the list is encoded again, since row numbers may no longer
  // match.
  Highlight(-1);
  image.clear();
  placedItems = 0;
  fits = false;
  // The connection may have changed since the last time: ask the host every time.
  HIDVorlix4x20* protocol = host.CommandProtocol();
  // The module counts as known only when a protocol exists and reports a positive size; otherwise
  // a module with kAssumedMemory bytes (1024) sets the budget.
  const bool moduleKnown = protocol && protocol->MaxStxSize() > 0;
  budget = SplashBudget(moduleKnown ? protocol->MaxStxSize() : kAssumedMemory);
  if (!list) return;
  SplashListRows rows(*list);
  SplashEncoder encoder;
  SplashImage encoded = encoder.EncodeSplash(rows, budget, false);
  // The byte count is saved before any end marker is appended, so the usage figure covers only the
  // encoded items.
  const int32_t placed = encoded.placed;
  fits = encoded.fits;
  placedItems = encoded.placedItems;
  // An image cut short has no end marker; the player needs one where the cut is. The
  // encoder may have filled its whole buffer, so the marker goes after the placed bytes,
  // not into the buffer.
  encoded.buffer.resize(static_cast<size_t>(encoded.placed));
  // For example, an image cut after 1000 placed bytes becomes 1001 bytes, ending in the marker the
  // player stops at.
  if (!encoded.endMarker) {
    encoded.buffer.push_back(0xFF);
    ++encoded.placed;
  }
  // The header is written only after the marker has been added and placed has been raised, so it
  // sees the final buffer.
  SplashEncoder::WriteHeader(encoded);
  // The image is moved out and kept; Restart hands it to the player.
  image = std::move(encoded.buffer);

  const QString usage = QString::fromStdString(SplashFigures::Usage(placed, budget));
  // The same usage text is used in both cases; only the note on where the budget came from
  // differs.
  budgetLabel->setText(moduleKnown
                           ? usage + QStringLiteral(" (the connected module's budget).")
                           : usage + QStringLiteral(" (no module connected: the budget of a module with %1 "
                                                    "bytes of splash memory, %2 bytes).")
                                         .arg(kAssumedMemory)
                                         .arg(budget));
  int count = rows.Count();
  // The cut note is shown only when the image does not fit. Its text is chosen in order: first a
  // too long lcd.ini line, then cut items, and otherwise the missing room for the end marker.
  cutLabel->setVisible(!fits);
  if (encoded.longInitLine > 0) {
    cutLabel->setText(QStringLiteral("Line %1 of lcd.ini is too long: %2 bytes, a splash record holds %3. The "
                                     "preview leaves it out; an upload refuses this splash.")
                          .arg(encoded.longInitLine)
                          .arg(encoded.longInitBytes)
                          .arg(SplashRecords::kMaxLength));
  } else if (placedItems < count) {
    // With 12 rows of which 9 were placed, this reads "Items 10 to 12".
    cutLabel->setText(QStringLiteral("Items %1 to %2 do not fit and are cut, as an upload cuts them; "
                                     "an upload refuses a splash that does not fit.")
                          .arg(placedItems + 1)
                          .arg(count));
  } else {
    cutLabel->setText(QStringLiteral("The end marker does not fit: an upload refuses this splash."));
  }
  // The hint is shown when neither the initialisation records nor the rows ever switch the display
  // on.
  displayOffHint->setVisible(SplashVisibility::NeverSwitchedOn(encoder.InitialisationRecords(), rows));
  // Rows from index placedItems onward are struck out.
  ShowRows();
}

// The same fix as the upload offers; the list changes, so the preview starts over with it.
void CSplashPreview::AddDisplayOn() {
  if (!list) return;
  // The command goes in as the first row; Restart encodes and plays the changed list.
  SplashListRows(*list).InsertAt(0, SplashVisibility::DisplayOnItem());
  Restart();
}

void CSplashPreview::Restart() {
  // The list is encoded again first, so that the player starts on the list as it is now.
  Encode();
  firmware->PowerUp();
  player->Start(image);
  // The splash time starts over, and lastFrame is set to now so that the next Tick counts only
  // from this moment.
  splashMs = 0;
  lastFrame = clock.Now();
  // Advancing to zero lets the player do what happens at time zero before the first Show. The
  // playing flag is not touched, so a running preview keeps on playing from the start.
  player->AdvanceTo(Clock::Duration{0});
  Show();
}

void CSplashPreview::Play() {
  // A player that has stopped for any reason, such as finished, held forever, stuck or idle,
  // starts over from the beginning.
  if (!player->Playing()) Restart();
  playing = true;
  // lastFrame is reset so that the time spent paused is not added to the splash time.
  lastFrame = clock.Now();
  frameTimer->start();
  Show();
}

void CSplashPreview::Pause() {
  // The time since the last frame is counted before the flag is cleared, because Tick does nothing
  // once playing is false.
  if (playing) Tick();
  playing = false;
  frameTimer->stop();
  Show();
}

void CSplashPreview::Step() {
  playing = false;
  frameTimer->stop();
  player->Step();
  // splashMs is set from the player's elapsed time, so a later Play goes on from where the step
  // ended.
  splashMs = static_cast<double>(player->Elapsed().count());
  Show();
}

void CSplashPreview::SetSpeed(double factor) {
  // The time so far counts at the old speed.
  if (playing) Tick();
  speed = factor;
  // This keeps the box in step when the speed is set from code. For example, SetSpeed(2.0) moves
  // the box to index 3, its signal calls SetSpeed(2.0) again, and that call finds index 3 already
  // current and stops. A factor not in the table gives -1 and leaves the box as it is.
  int index = speedBox->findData(factor);
  if (index >= 0 && index != speedBox->currentIndex()) speedBox->setCurrentIndex(index);
}

void CSplashPreview::Tick() {
  if (!playing) return;
  Clock::Duration now = clock.Now();
  // The wall time is scaled into splash time and kept as a double, so slow speeds do not lose
  // fractions: at 0.25× a 6-unit frame adds 1.5, and two such frames reach 3.
  splashMs += static_cast<double>((now - lastFrame).count()) * speed;
  lastFrame = now;
  // The player is only given whole units, rounded down.
  player->AdvanceTo(Clock::Duration{static_cast<int64_t>(std::floor(splashMs))});
  // Once the player has finished, is held or is stuck, the timer stops and the play button goes
  // back to Play.
  if (!player->Playing()) {
    playing = false;
    frameTimer->stop();
  }
  Show();
}

// LED n is bit n of the model's LED mask: a mask of 0b101 lights LED1 and LED3.
bool CSplashPreview::LedLit(int index) const { return (firmware->leds >> index) & 1; }

void CSplashPreview::Show() {
  display->SetState(CLcdView::StateOf(*firmware));
  // The blink phase comes from splash time, not wall time, so blinking keeps pace with the
  // selected speed and stops while paused.
  display->SetBlinkPhase((player->Elapsed().count() / kBlinkMs) % 2 == 1);
  for (int i = 0; i < kLeds; ++i) leds[i]->setStyleSheet(LedStyle(LedLit(i)));

  playButton->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
  timeLabel->setText(Seconds(player->Elapsed()));

  int item = player->CurrentItem();
  QString where;
  // The row text is used only when the player's item is a valid row of the list.
  if (item >= 0 && list && item < list->RowCount()) {
    where = QStringLiteral("item %1: %2").arg(item + 1).arg(list->RowText(item));
  }
  QString status;
  switch (player->GetStatus()) {
    case SplashPlayer::Status::Playing:
      // Before the first item the player is still in the initialisation. "Ready" is shown only
      // while stopped at time zero.
      if (item < 0) {
        status = playing || player->Elapsed().count() > 0 ? QStringLiteral("Initialising the display")
                                                          : QStringLiteral("Ready");
      } else {
        status = (playing ? QStringLiteral("Playing ") : QStringLiteral("Paused at ")) + where;
      }
      break;
    case SplashPlayer::Status::Forever:
      status = QStringLiteral("Held for ever at ") + where;
      break;
    case SplashPlayer::Status::Finished:
      status = QStringLiteral("Finished");
      break;
    case SplashPlayer::Status::Stuck:
      status = QStringLiteral("Stopped: repeat blocks without a wait would keep the module busy at ") + where;
      break;
    case SplashPlayer::Status::Idle:
      status = QStringLiteral("Stopped");
      break;
  }
  // The module's own initialisation leaves the display off; a splash must switch it on.
  if (item >= 0 && !firmware->Display().DisplayOn()) status += QStringLiteral(" (the display is switched off)");
  statusLabel->setText(status);
  // When the splash is finished, no row is highlighted; before the first item, the item of -1
  // clears the highlight as well.
  Highlight(player->GetStatus() == SplashPlayer::Status::Finished ? -1 : item);
}

void CSplashPreview::ShowRows() {
  if (!list) return;
  for (int row = 0; row < list->RowCount(); ++row) {
    QTreeWidgetItem* entry = list->topLevelItem(row);
    // A row is cut when its index is at or past placedItems. Rows that are not cut get the default
    // font, colour and tooltip back, which is how ClearMarks removes every mark.
    bool cut = row >= placedItems;
    QFont font = entry->font(0);
    font.setStrikeOut(cut);
    entry->setFont(0, font);
    entry->setForeground(0, cut ? list->palette().brush(QPalette::PlaceholderText) : QBrush());
    entry->setToolTip(0, cut ? QStringLiteral("Does not fit: an upload cuts this item") : QString());
  }
}

void CSplashPreview::Highlight(int row) {
  if (!list) return;
  // A row past the end of the list counts as no row.
  if (row >= list->RowCount()) row = -1;
  // Nothing is redrawn when the row has not changed, so the list is not scrolled again on every
  // frame.
  if (row == highlighted) return;
  // The old highlight is cleared only while that row still exists, since the list may have become
  // shorter in the meantime.
  if (highlighted >= 0 && highlighted < list->RowCount()) list->topLevelItem(highlighted)->setBackground(0, QBrush());
  highlighted = row;
  if (row < 0) return;
  QTreeWidgetItem* entry = list->topLevelItem(row);
  entry->setBackground(0, ThemeColors::PlayingRow(list->palette()));
  // The list scrolls so that the row being played stays in view.
  list->scrollToItem(entry);
}

void CSplashPreview::ClearMarks() {
  if (!list) return;
  Highlight(-1);
  // With placedItems set to the row count, no row counts as cut, so ShowRows removes every
  // strike-out.
  placedItems = list->RowCount();
  ShowRows();
}
