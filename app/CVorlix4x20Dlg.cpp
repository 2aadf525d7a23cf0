#include "app/CVorlix4x20Dlg.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QThread>

#include "app/CAboutDlg.h"
#include "app/CBaseClassForCards.h"
#include "app/CCardFlash.h"
#include "app/CCardLCD.h"
#include "protocol/DeviceEventText.h"
#include "hid/HIDDevice.h"
#include "hid/ModuleIdentity.h"
#include "protocol/HIDVorlix4x20.h"
#include "splash_editor/CCardSplash.h"
#include "splash_editor/CSplashDialog.h"
#include "splash_editor/DialogRunner.h"
#include "support/Clock.h"
#include "support/Prompter.h"
#include "support/WaitCursor.h"

namespace {

constexpr int kCommandInterface = 0;
constexpr int kInputInterface = 2;
// The window's size in the original layout units, converted for an 8 point dialog font.
constexpr QSize kMinimumSize(533, 488);

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CVorlix4x20Dlg::CVorlix4x20Dlg(HidBackend& backend, Clock& clock, Prompter& prompter, DialogRunner& dialogs,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      clock(clock),
      prompter(prompter),
      dialogs(dialogs),
      windowIcon(QStringLiteral(":/icons/app.svg")),
      deviceSearch(backend, clock) {
  setWindowTitle(QStringLiteral("Vorlix 4x20"));
  setWindowIcon(windowIcon);

  textFont.setStyleHint(QFont::SansSerif);
  textFont.setPixelSize(20);
  textFont.setWeight(QFont::Normal);

  notConnectedLabel = new QLabel(QStringLiteral("Device not connected!"), this);
  notConnectedLabel->setAlignment(Qt::AlignCenter);
  cardSheet = new CBaseClassForCards(*this, this);
  stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(notConnectedLabel);
  stack->addWidget(cardSheet);
  ShowPages(false);
  setFixedSize(stack->sizeHint().expandedTo(kMinimumSize));

  // No system menu to extend on this desktop: the About box sits in the window's context
  // menu and on F1.
  auto* about = new QAction(QStringLiteral("&About Vorlix4x20..."), this);
  about->setShortcut(QKeySequence(Qt::Key_F1));
  about->setShortcutContext(Qt::WindowShortcut);
  connect(about, &QAction::triggered, this, &CVorlix4x20Dlg::ShowAbout);
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  // Pages built as dialogs would close themselves on Enter or Escape and take the work on
  // them with it; those keys are kept from them.
  for (QDialog* embedded : cardSheet->findChildren<QDialog*>()) {
    if (!embedded->isWindow()) embedded->installEventFilter(this);
  }
}

CVorlix4x20Dlg::~CVorlix4x20Dlg() {
  // The protocol objects detach from their channels before the channels stop their
  // readers; the pages go last.
  ReleaseDevices();
  delete cardSheet;
  cardSheet = nullptr;
}

void CVorlix4x20Dlg::InitialiseDialog() { Connect(true); }

void CVorlix4x20Dlg::ShowPages(bool connected) {
  stack->setCurrentWidget(connected ? static_cast<QWidget*>(cardSheet) : notConnectedLabel);
}

void CVorlix4x20Dlg::SetTitle(const QString& title) { setWindowTitle(title); }

void CVorlix4x20Dlg::RepaintNow() { repaint(); }

std::string CVorlix4x20Dlg::NotFoundMessage() const {
  if (!deviceSearch.LastSearchLackedPermission()) return "Device not found!\n";
  return "Device not found!\n"
         "A module is attached, but this user may not open it.\n"
         "Install the udev rule packaging/70-vorlix4x20.rules into /etc/udev/rules.d/,\n"
         "then unplug the module and plug it in again.";
}

void CVorlix4x20Dlg::ShowVersionTitle() {
  if (!commandProtocol || !commandChannel) return;
  SetTitle(Text(DeviceEventText::VersionTitle(commandChannel->Descriptor().Product(), commandProtocol->VersionMajor(),
                                              commandProtocol->VersionMinor())));
}

void CVorlix4x20Dlg::Connect(bool verbose) {
  ShowPages(false);
  if (commandProtocol) {
    if (verbose) prompter.Message("Already connected\n");
    return;
  }
  auto found = deviceSearch.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT, MODULE_VENDOR_ID,
                                       kCommandInterface);
  if (!found) {
    if (verbose) prompter.Message(NotFoundMessage());
    SetTitle(QStringLiteral("Device not found!"));
    return;
  }
  // A listener left over would point into the channel about to go.
  inputProtocol.reset();
  commandChannel.reset();
  inputChannel.reset();
  commandChannel = deviceSearch.CreateChannel(std::move(found));
  commandProtocol = std::make_unique<HIDVorlix4x20>(kCommandInterface, commandChannel.get(), kSwitchTimeout, clock);
  commandProtocol->SetEventSink(this);
  ShowVersionTitle();

  if (commandProtocol->IsFlasherMode()) {
    cardSheet->SetMode(true);
    cardSheet->FlashCard()->SetMode(true);
  } else {
    cardSheet->SetMode(false);
    cardSheet->LcdCard()->RefreshDisplay();
    cardSheet->FlashCard()->SetMode(false);
    auto input = deviceSearch.FindDevice(MODULE_MANUFACTURER, MODULE_PRODUCT, MODULE_FLASHER_PRODUCT,
                                         MODULE_VENDOR_ID, kInputInterface);
    if (input) {
      inputChannel = deviceSearch.CreateChannel(std::move(input));
      inputProtocol = std::make_unique<HIDVorlix4x20>(kInputInterface, inputChannel.get(), kSwitchTimeout, clock);
      inputProtocol->SetEventSink(this);
    }
  }
  ShowPages(true);
}

void CVorlix4x20Dlg::ReleaseDevices() {
  commandProtocol.reset();
  inputProtocol.reset();
  commandChannel.reset();
  inputChannel.reset();
}

bool CVorlix4x20Dlg::Working() const { return commandProtocol && commandProtocol->LastWriteOk(); }

void CVorlix4x20Dlg::SwitchDeviceMode() {
  if (!commandProtocol) {
    prompter.Message("Connect first!");
    return;
  }
  if (!prompter.AskYesNo("Are you sure you want to switch the mode?")) return;
  WaitCursor wait(prompter);
  commandProtocol->SwitchMode();
  ReleaseDevices();
  clock.Sleep(std::chrono::milliseconds(kRestartSleepMs));
  for (int attempt = 0; attempt < kSilentAttempts; ++attempt) {
    SetTitle(QString::asprintf("Reconnecting %d ...", attempt));
    RepaintNow();
    ReleaseDevices();
    Connect(false);
    if (Working()) break;
    clock.Sleep(std::chrono::milliseconds(kRetrySleepMs));
  }
  RepaintNow();
  if (Working()) return;

  SetTitle(QStringLiteral("Reconnecting FINAL ..."));
  RepaintNow();
  ReleaseDevices();
  Connect(true);
  if (!commandProtocol) prompter.Message("Device could not be restarted! The program has to be restarted!");
}

void CVorlix4x20Dlg::RefreshDeviceState() {
  ShowPages(commandProtocol && commandProtocol->LastWriteOk() && commandProtocol->IsOpen());
}

void CVorlix4x20Dlg::ShowAbout() {
  CAboutDlg about(this);
  dialogs.Run(about);
}

void CVorlix4x20Dlg::OnDeviceEvent(bool quiet, int32_t code, int32_t param1, uint32_t param2) {
  switch (code) {
    // Reader threads must not touch widgets: these are carried over to the window's
    // thread, in the order they came.
    case EVENT_KEYS:
      QMetaObject::invokeMethod(
          this, [this, param1, param2] { cardSheet->LcdCard()->ShowKeys(param1, static_cast<int>(param2)); },
          Qt::QueuedConnection);
      return;
    case EVENT_IR:
      QMetaObject::invokeMethod(this, [this] { cardSheet->LcdCard()->ShowIrReceived(); }, Qt::QueuedConnection);
      return;
    case EVENT_VERSION:
      QMetaObject::invokeMethod(this, [this] { ShowVersionTitle(); }, Qt::QueuedConnection);
      return;
    case EVENT_DEVICE_LOST:
      QMetaObject::invokeMethod(this, [this] { RefreshDeviceState(); }, Qt::QueuedConnection);
      return;
    default:
      break;
  }
  if (QThread::currentThread() != thread()) {
    // Memory operations run on the window's thread; one run elsewhere still must not
    // touch the widgets from there.
    QMetaObject::invokeMethod(
        this, [this, quiet, code, param1, param2] { OnDeviceEvent(quiet, code, param1, param2); },
        Qt::QueuedConnection);
    return;
  }
  switch (code) {
    case EVENT_OPERATION_DONE:
      if (cardSheet->currentIndex() != CBaseClassForCards::kSplashPage) {
        PresentResult(quiet, DeviceEventText::Completion(param1));
      }
      ResetProgress();
      break;
    case EVENT_OPERATION_FAILED:
      PresentResult(quiet, DeviceEventText::Failure(param1, param2,
                                                    commandProtocol ? commandProtocol->FailureDetail() : ""));
      ResetProgress();
      break;
    case EVENT_ERASE_PROGRESS:
    case EVENT_WRITE_PROGRESS:
    case EVENT_READ_PROGRESS:
      ShowProgress(DeviceEventText::Progress(code, param1, param2), param1, param2);
      break;
    default:
      break;
  }
}

void CVorlix4x20Dlg::PresentResult(bool quiet, const std::string& text) {
  if (!quiet) prompter.Message(text);
}

namespace {

struct ProgressDisplay {
  QLabel* status = nullptr;
  QProgressBar* bar = nullptr;
};

ProgressDisplay ActiveProgressDisplay(CBaseClassForCards& sheet) {
  switch (sheet.currentIndex()) {
    case CBaseClassForCards::kFlashPage:
      return {sheet.FlashCard()->StatusLine(), sheet.FlashCard()->ProgressBar()};
    case CBaseClassForCards::kSplashPage:
      if (CSplashDialog* editor = sheet.SplashCard()->Editor()) return {editor->StatusLine(), editor->ProgressBar()};
      return {};
    default:
      return {};
  }
}

}  // namespace

void CVorlix4x20Dlg::ShowProgress(const std::string& text, int32_t total, uint32_t current) {
  ProgressDisplay display = ActiveProgressDisplay(*cardSheet);
  if (!display.status) return;
  display.status->setText(Text(text));
  display.bar->setRange(0, static_cast<uint16_t>(total));
  display.bar->setValue(static_cast<int>(current));
  // The operation holds the window's thread until it ends: paint now, not later.
  display.status->repaint();
  display.bar->repaint();
}

void CVorlix4x20Dlg::ResetProgress() {
  ProgressDisplay display = ActiveProgressDisplay(*cardSheet);
  if (!display.status) return;
  display.status->clear();
  display.bar->setValue(0);
  display.status->repaint();
  display.bar->repaint();
}

bool CVorlix4x20Dlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QWidget::eventFilter(watched, event);
}
