#include "app/CCardLCD.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "app/DisplayPageLayout.h"
#include "app/FixedPitchFont.h"
#include "protocol/DisplayReports.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/LcdCharset.h"
#include "protocol/Reports.h"
#include "splash/SplashItem.h"
#include "splash_editor/CPopupCommand.h"
#include "support/HArray.h"
#include "widgets/CLcdView.h"
#include "widgets/CardHost.h"
#include "widgets/DialogRunner.h"
#include "widgets/PercentText.h"
#include "widgets/ThemeColors.h"

namespace {

constexpr int kLedWidth = 60;
constexpr int kLedHeight = 40;
constexpr int kFrameMargin = 14;  // the key plate's room around its toggle
constexpr int kContrastMax = 255;
constexpr int kBacklightMax = 20;

// The host's text font in a fixed pitch, so the box lines up with the display's columns.
// Its height counts the whole character cell; the glyphs take about four fifths of it.
QFont DisplayFont(const QFont& host) {
  QFont font = FixedPitchFont::System();
  int pixels = host.pixelSize();
  if (pixels <= 0) pixels = host.pointSize() > 0 ? host.pointSize() * 4 / 3 : 26;
  font.setPixelSize(std::max(10, pixels * 4 / 5));
  font.setWeight(host.weight());
  font.setItalic(host.italic());
  return font;
}

// A vertical slider whose value is the strength it stands for, weakest at the bottom: the
// filled part grows as the level grows, and the top is the strongest as on the module's own
// scale. It sits in a frame with its picture above it and its value below it. The value
// label is as wide as its longest text, so it never moves.
QGroupBox* SliderFrame(QWidget* parent, const char* icon, const QString& widestValue, int maximum,
                       const QString& tip, QSlider*& slider, QLabel*& value) {
  auto* frame = new QGroupBox(parent);
  auto* picture = new QLabel(frame);
  picture->setPixmap(QIcon(icon).pixmap(26, 25));
  picture->setAlignment(Qt::AlignHCenter);
  slider = new QSlider(Qt::Vertical, frame);
  slider->setRange(0, maximum);
  slider->setValue(maximum);
  slider->setPageStep(std::max(1, maximum / 10));
  slider->setTickPosition(QSlider::NoTicks);
  slider->setMinimumHeight(170);
  value = new QLabel(frame);
  value->setAlignment(Qt::AlignCenter);
  value->setFixedWidth(value->fontMetrics().horizontalAdvance(widestValue) + 6);
  for (QWidget* widget : {static_cast<QWidget*>(picture), static_cast<QWidget*>(slider),
                          static_cast<QWidget*>(value)}) {
    widget->setToolTip(tip);
  }
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  layout->addWidget(slider, 1, Qt::AlignHCenter);
  layout->addWidget(value, 0, Qt::AlignHCenter);
  return frame;
}

}  // namespace

const char* CCardLCD::StartText() {
  // The address line leaves the 20th column free: a line that fills its row exactly would
  // be followed by a blank row and push the custom characters off the display.
  return "    QDX-PANEL-20\r\n"
         "www.korvath.example\r\n"
         " Test tool started\r\n"
         "Spec. chars:\\0\\1\\2\\3\\4\\5\\6\\7";
}

CCardLCD::CCardLCD(CardHost& host, QWidget* parent, int timerMs) : QWidget(parent), host(host) {
  textBox = new QPlainTextEdit(this);
  textBox->setFont(DisplayFont(host.TextFont()));
  textBox->setLineWrapMode(QPlainTextEdit::NoWrap);
  textBox->setTabChangesFocus(true);
  const QFontMetrics metrics(textBox->font());
  textBox->setMinimumSize(std::max(360, metrics.horizontalAdvance(QString(22, 'W'))),
                          std::max(200, metrics.lineSpacing() * 5 + 16));
  textBox->setPlainText(QString::fromLatin1(StartText()));

  // Each LED toggle sits on the plate that marks its key as pressed: filled, so it never
  // looks like the toggle's focus ring. The plate is a sibling, not the toggle's parent, so
  // hiding it leaves the toggle in place.
  QWidget* cells[8];
  for (int i = 0; i < 8; ++i) {
    auto* cell = new QWidget(this);
    auto* grid = new QGridLayout(cell);
    grid->setContentsMargins(0, 0, 0, 0);
    // The cell keeps its size with the plate hidden: a pressed key moves nothing.
    cell->setFixedSize(kLedWidth + kFrameMargin, kLedHeight + kFrameMargin);
    keyMarkers[i] = new QGroupBox(cell);
    keyMarkers[i]->setFixedSize(kLedWidth + kFrameMargin, kLedHeight + kFrameMargin);
    keyMarkers[i]->setStyleSheet(ThemeColors::KeyMarkerSheet());
    ledButtons[i] = new QPushButton(QString("LED%1").arg(i + 1), cell);
    ledButtons[i]->setCheckable(true);
    // A checked toggle looks lit, like the LED it drives.
    ledButtons[i]->setStyleSheet(ThemeColors::LedToggleSheet(3));
    ledButtons[i]->setFixedSize(kLedWidth, kLedHeight);
    grid->addWidget(keyMarkers[i], 0, 0);
    grid->addWidget(ledButtons[i], 0, 0, Qt::AlignCenter);
    connect(ledButtons[i], &QPushButton::clicked, this, &CCardLCD::SendLeds);
    cells[i] = cell;
  }
  for (int i = 5; i < 8; ++i) ledButtons[i]->setChecked(true);

  // A lamp labelled "IR": dark until an infrared code arrives, lit until the next tick.
  irIndicator = new QProgressBar(this);
  irIndicator->setRange(0, 1);
  irIndicator->setValue(0);
  irIndicator->setFormat(QStringLiteral("IR"));
  irIndicator->setTextVisible(true);
  irIndicator->setAlignment(Qt::AlignCenter);
  irIndicator->setFixedSize(kLedWidth, kLedHeight / 2);
  irIndicator->setToolTip("Infrared code received");
  irIndicator->setStyleSheet(
      "QProgressBar { border: 1px solid #303030; border-radius: 9px; background: #4a1c1a; color: white;"
      " font-weight: bold; }"
      "QProgressBar::chunk { border-radius: 9px; background: #ff3b2f; }");

  QGroupBox* contrastFrame =
      SliderFrame(this, ":/icons/contrast.svg", QStringLiteral("Contrast 100 %"), kContrastMax,
                  ContrastTip(), contrastSlider, contrastValue);
  QGroupBox* backlightFrame =
      SliderFrame(this, ":/icons/backlight.svg", QStringLiteral("Backlight 100 %"), kBacklightMax,
                  BacklightTip(), backlightSlider, backlightValue);
  for (QSlider* slider : {contrastSlider, backlightSlider}) {
    connect(slider, &QSlider::valueChanged, this, [this, slider] { OnSliderValue(slider); });
    connect(slider, &QSlider::sliderReleased, this, [this, slider] { OnSliderValue(slider); });
  }
  ShowSliderValues();

  commandsButton = new QPushButton("Co&mmands", this);
  commandsButton->setFixedHeight(kLedHeight);
  connect(commandsButton, &QPushButton::clicked, this, &CCardLCD::OnCommands);

  // The five toggles spread under the text box as it widens.
  auto* ledRow = new QHBoxLayout;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) ledRow->addStretch();
    ledRow->addWidget(cells[i]);
  }

  auto* ledColumn = new QVBoxLayout;
  for (int i = 7; i >= 5; --i) ledColumn->addWidget(cells[i]);
  ledColumn->addStretch();

  // The sliders grow taller with the page: finer steps, not more blank room.
  auto* sliders = new QGridLayout;
  sliders->addWidget(contrastFrame, 0, 0);
  sliders->addWidget(backlightFrame, 0, 1);
  sliders->addWidget(commandsButton, 1, 0, 1, 2);
  sliders->setRowStretch(0, 1);

  liveView = new CLcdView(this);
  liveView->setToolTip("What the tool has sent to the display");
  auto* liveCaption = new QLabel("What the display shows", this);

  // The controls as one block as wide as the panel below: the text box takes the width and
  // height a larger window gives, the sliders end where the panel ends.
  auto* controls = new QGridLayout;
  controls->setHorizontalSpacing(10);
  controls->addWidget(textBox, 0, 0);
  controls->addLayout(ledColumn, 0, 1);
  controls->addLayout(ledRow, 1, 0);
  controls->addWidget(irIndicator, 1, 1, Qt::AlignCenter);
  // The note has a room of its own, kept while the note is hidden: showing it moves
  // neither the caption nor the view below.
  auto* noteRoom = new QWidget(this);
  auto* noteLayout = new QVBoxLayout(noteRoom);
  noteLayout->setContentsMargins(0, 0, 0, 0);
  textNote = new QLabel(noteRoom);
  textNote->setWordWrap(true);
  textNote->hide();
  noteLayout->addWidget(textNote);
  noteLayout->addStretch();
  noteRoom->setMinimumHeight(2 * textNote->fontMetrics().lineSpacing() + 4);
  controls->addWidget(noteRoom, 2, 0, 1, 3);
  controls->addLayout(sliders, 0, 2, 2, 1);
  controls->setRowStretch(0, 1);
  controls->setColumnStretch(0, 1);

  auto* layout = new DisplayPageLayout(this, controls, liveCaption, liveView);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(6);

  timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &CCardLCD::OnTimer);
  if (timerMs > 0) timer->start(timerMs);
}

CCardLCD::~CCardLCD() { timer->stop(); }

void CCardLCD::SendLeds() {
  HIDVorlix4x20* protocol = host.CommandProtocol();
  if (!protocol) return;
  uint8_t mask = 0;
  for (int i = 0; i < 8; ++i) {
    if (ledButtons[i]->isChecked()) mask |= static_cast<uint8_t>(1u << i);
  }
  protocol->SetLeds(mask);
}

// The module's contrast byte runs the other way: 0 is the strongest.
int CCardLCD::ContrastLevel() const { return kContrastMax - contrastSlider->value(); }

int CCardLCD::BacklightLevel() const { return backlightSlider->value(); }

QString CCardLCD::ContrastTip() {
  return QStringLiteral(
      "Contrast in percent, as the splash editor shows it: up is stronger, 100 % is the "
      "strongest (the module receives 0), 0 % the weakest (255)");
}

QString CCardLCD::BacklightTip() {
  return QStringLiteral(
      "Backlight in percent: up is brighter, 100 % is full (level 20), 0 % is off");
}

void CCardLCD::SendContrast() {
  HIDVorlix4x20* protocol = host.CommandProtocol();
  if (!protocol) return;
  sentContrast = ContrastLevel();
  protocol->SetContrast(static_cast<uint8_t>(sentContrast));
}

void CCardLCD::SendBacklight() {
  HIDVorlix4x20* protocol = host.CommandProtocol();
  if (!protocol) return;
  sentBacklight = BacklightLevel();
  protocol->SetBacklight(static_cast<uint8_t>(sentBacklight));
}

void CCardLCD::ShowSliderValues() {
  // The same percentages as the splash editor's: one scale across the window.
  contrastValue->setText(QStringLiteral("Contrast %1")
                             .arg(QString::fromStdString(
                                 PercentText(contrastSlider->value(), kContrastMax))));
  backlightValue->setText(QStringLiteral("Backlight %1")
                              .arg(QString::fromStdString(PercentText(
                                  backlightSlider->value(), kBacklightMax))));
}

void CCardLCD::OnSliderValue(QSlider* slider) {
  ShowSliderValues();
  // A drag sends once, when it is released; every other move is a change on its own.
  if (slider->isSliderDown()) return;
  if (slider == contrastSlider && ContrastLevel() != sentContrast) SendContrast();
  if (slider == backlightSlider && BacklightLevel() != sentBacklight) SendBacklight();
}

void CCardLCD::SendText() {
  const LcdCharset::Mapped mapped = LcdCharset::FromUtf8(textBox->toPlainText().toStdString());
  lastSentText = mapped.codes;
  // Said beside the box while it holds such text, not once per keystroke in a message box.
  QString note;
  if (!mapped.replaced.empty()) note = QString::fromStdString(LcdCharset::Notice(mapped.replaced));
  if (ScreenTextCut(mapped.codes)) {
    if (!note.isEmpty()) note += '\n';
    note += QString::fromLatin1(kScreenTextCutNotice);
  }
  textNote->setText(note);
  textNote->setVisible(!note.isEmpty());
  HIDVorlix4x20* protocol = host.CommandProtocol();
  if (!protocol) return;
  const std::string screen = ComposeScreenText(lastSentText);
  for (int row = 0; row < 4; ++row) {
    protocol->WriteText(static_cast<int8_t>(row), reinterpret_cast<const uint8_t*>(screen.data()) + row * 20,
                        20);
  }
}

void CCardLCD::RefreshDisplay() {
  SendText();
  SendLeds();
  SendContrast();
  SendBacklight();
  ShowKeys(0, 0);
}

void CCardLCD::ShowKeys(int first, int second) {
  // Reader threads may call in; widgets change only on the page's own thread.
  QMetaObject::invokeMethod(this, [this, first, second] { ApplyKeys(first, second); }, Qt::AutoConnection);
}

void CCardLCD::ApplyKeys(int first, int second) {
  firstKey = first;
  secondKey = second;
  bool marked[8] = {};
  if (first >= 1 && first <= 8) marked[first - 1] = true;
  if (second >= 1 && second <= 8) marked[second - 1] = true;
  for (int i = 0; i < 8; ++i) keyMarkers[i]->setVisible(marked[i]);
}

void CCardLCD::ShowIrReceived() {
  QMetaObject::invokeMethod(this, [this] { irIndicator->setValue(1); }, Qt::AutoConnection);
}

void CCardLCD::OnTimer() {
  if (!isVisible()) return;
  if (irIndicator->value() != 0) irIndicator->setValue(0);
  HIDVorlix4x20* protocol = host.CommandProtocol();
  if (LcdCharset::FromUtf8(textBox->toPlainText().toStdString()).codes != lastSentText && protocol &&
      !protocol->IsFlasherMode()) {
    SendText();
  }
}

void CCardLCD::OnCommands() {
  CPopupCommand dialog(this);
  dialog.SetPrompter(&host.Prompts());
  if (host.Dialogs().Run(dialog) != QDialog::Accepted) return;
  SplashItem item;
  item.kind = Command;
  item.flags = 0;
  dialog.StoreToItem(item);

  std::vector<DisplayReports::Instruction> instructions;
  for (int k = 0; k < item.count; ++k) {
    instructions.push_back({static_cast<uint16_t>(item.waits[k]), static_cast<uint8_t>(item.instructions[k])});
  }
  const HArray report = DisplayReports::Instructions(static_cast<uint8_t>(item.flags), instructions);
  HIDVorlix4x20* protocol = host.CommandProtocol();
  if (!protocol) return;
  protocol->SendRaw(report);
  if (dialog.ClearDisplayChecked()) {
    lastSentText.clear();
    textBox->clear();
  }
}

void CCardLCD::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RefreshDisplay();
}
