#include "app/CVorlix4x20Dlg.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "app/CAboutDlg.h"
#include "app/CBaseClassForCards.h"
#include "app/CCardFlash.h"
#include "app/CCardLCD.h"
#include "app/ConnectionPanel.h"
#include "app/ModuleWatcher.h"
#include "protocol/DeviceEventText.h"
#include "hid/HIDDevice.h"
#include "hid/ModuleIdentity.h"
#include "protocol/HIDVorlix4x20.h"
#include "app/CCardFont.h"
#include "splash_editor/CCardSplash.h"
#include "splash_editor/CLcdView.h"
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

// A close asked for while the window waits is tried again this often.
constexpr int kCloseRetryMs = 200;

}  // namespace

CVorlix4x20Dlg::CVorlix4x20Dlg(HidBackend& backend, Clock& clock, Prompter& prompter, DialogRunner& dialogs,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      clock(clock),
      liveClock(clock),
      prompter(prompter),
      dialogs(dialogs),
      windowIcon(QStringLiteral(":/icons/app.svg")),
      tapBackend(backend),
      deviceSearch(tapBackend, clock) {
  setWindowTitle(QStringLiteral("Vorlix 4x20"));
  setWindowIcon(windowIcon);

  textFont.setStyleHint(QFont::SansSerif);
  textFont.setPixelSize(20);
  textFont.setWeight(QFont::Normal);

  panel = new ConnectionPanel(this);
  cardSheet = new CBaseClassForCards(*this, this);
  stack = new QStackedLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(panel);
  stack->addWidget(cardSheet);
  ShowPages(false);
  // Resizable: the pages' lists and views take any room beyond the smallest size.
  setMinimumSize(stack->minimumSize().expandedTo(kMinimumSize));
  resize(stack->sizeHint().expandedTo(kMinimumSize));

  // No system menu to extend on this desktop: the About box sits in the window's context
  // menu, on F1 and on a button beside the tabs.
  aboutAction = new QAction(QStringLiteral("&About Vorlix4x20..."), this);
  aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
  aboutAction->setShortcutContext(Qt::WindowShortcut);
  connect(aboutAction, &QAction::triggered, this, &CVorlix4x20Dlg::ShowAbout);
  addAction(aboutAction);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* aboutButton = new QToolButton(cardSheet);
  aboutButton->setText(QStringLiteral("About..."));
  aboutButton->setToolTip(QStringLiteral("About Vorlix4x20 (F1)"));
  aboutButton->setAutoRaise(true);
  connect(aboutButton, &QToolButton::clicked, aboutAction, &QAction::trigger);
  cardSheet->setCornerWidget(aboutButton, Qt::TopRightCorner);

  liveClock.GuardWindow(this);
  // Commands are written on this thread; anything written elsewhere is carried over.
  tapBackend.SetTap([this](const std::vector<uint8_t>& report) {
    QMetaObject::invokeMethod(this, [this, report] { OnReportSent(report); }, Qt::AutoConnection);
  });
  ShowSentDisplay();
  watcher = new ModuleWatcher(backend, this);
  connect(watcher, &ModuleWatcher::ModuleAppeared, this, &CVorlix4x20Dlg::OnModuleAppeared);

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

void CVorlix4x20Dlg::InitialiseDialog() {
  Connect(true);
  if (!Working()) StartWatching();
}

QLabel* CVorlix4x20Dlg::NotConnectedLabel() const { return panel->NotConnectedLabel(); }

void CVorlix4x20Dlg::ShowPages(bool connected) {
  stack->setCurrentWidget(connected ? static_cast<QWidget*>(cardSheet) : panel);
}

void CVorlix4x20Dlg::SetTitle(const QString& title) { setWindowTitle(title); }

std::string CVorlix4x20Dlg::WorkFolder() {
  const QString folder =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vorlix4x20");
  QDir().mkpath(folder);
  return folder.toStdString();
}

std::string CVorlix4x20Dlg::NoFirmwareMessage() {
  return DeviceEventText::NoFirmware() +
         "\nOn the \"Flash/Eprom\" page choose \"Write firmware (0x2000-0x5FFF)\" with a firmware HEX "
         "file, then press \"Switch mode\" again.";
}

std::string CVorlix4x20Dlg::NotFoundMessage() const {
  if (!deviceSearch.LastSearchLackedPermission()) return "Device not found!\n";
  return std::string("Device not found!\n") + ConnectionPanel::PermissionHint();
}

void CVorlix4x20Dlg::StartWatching() {
  panel->ShowWaiting(deviceSearch.LastSearchLackedPermission());
  if (!watcher->Active()) watcher->Start();
}

void CVorlix4x20Dlg::OnModuleAppeared() {
  // Not in the middle of something that holds the device objects or waits for an answer;
  // the watcher comes back.
  if (switching || liveClock.Waiting() || QApplication::activeModalWidget()) return;
  // The objects of a lost module are dead; the new module gets fresh ones.
  ReleaseDevices();
  Connect(false);
  if (Working()) {
    watcher->Stop();
    panel->ShowIdle();
  } else {
    ShowPages(false);
    panel->ShowWaiting(deviceSearch.LastSearchLackedPermission());
  }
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
  ReleaseDevices();
  commandChannel = deviceSearch.CreateChannel(std::move(found));
  // The module starts afresh as far as the live views know: the connect sends it all.
  sentDisplay.Reset();
  ShowSentDisplay();
  commandProtocol =
      std::make_unique<HIDVorlix4x20>(kCommandInterface, commandChannel.get(), kSwitchTimeout, liveClock);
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
      inputProtocol =
          std::make_unique<HIDVorlix4x20>(kInputInterface, inputChannel.get(), kSwitchTimeout, liveClock);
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
  // No delivery from the old objects runs after this point: losses they reported are old.
  ++deviceGeneration;
  currentLost = false;
}

bool CVorlix4x20Dlg::Working() const { return commandProtocol && commandProtocol->LastWriteOk(); }

void CVorlix4x20Dlg::SetSwitching(bool on) {
  switching = on;
  // The pages stay greyed until the module is back; nothing else starts meanwhile.
  cardSheet->setEnabled(!on);
  aboutAction->setEnabled(!on);
  if (on) watcher->Stop();
}

void CVorlix4x20Dlg::WaitShowing(int ms, const std::function<void(int secondsLeft)>& show) {
  const Clock::Duration deadline = liveClock.Now() + std::chrono::milliseconds(ms);
  auto update = [this, deadline, &show] {
    const auto left = std::max<Clock::Duration::rep>(0, (deadline - liveClock.Now()).count());
    show(static_cast<int>((left + 999) / 1000));
  };
  update();
  liveClock.SetTick(update);
  liveClock.Sleep(std::chrono::milliseconds(ms));
  liveClock.SetTick(nullptr);
}

void CVorlix4x20Dlg::SwitchDeviceMode() {
  if (!commandProtocol) {
    prompter.Message("Connect first!");
    return;
  }
  if (!prompter.AskYesNo("Are you sure you want to switch the mode?")) return;
  SetSwitching(true);
  WaitCursor wait(prompter);
  const bool leavingFlasher = commandProtocol->IsFlasherMode();
  SetTitle(QStringLiteral("Switching mode ..."));
  panel->ShowSwitching(QStringLiteral("Switching the module to its other mode ..."));
  ShowPages(false);
  commandProtocol->SwitchMode();
  ReleaseDevices();
  // The module restarts and comes back under its other identity.
  WaitShowing(kRestartSleepMs, [this](int seconds) {
    SetTitle(QString::asprintf("Switching mode ... %d s", seconds));
    panel->ShowSwitching(QString::asprintf("The module restarts in its other mode. First try in %d s", seconds));
  });
  for (int attempt = 0; attempt < kSilentAttempts; ++attempt) {
    SetTitle(QString::asprintf("Reconnecting %d ...", attempt));
    panel->ShowSwitching(QString::asprintf("Looking for the module (try %d of %d) ...", attempt + 1, kSilentAttempts + 1));
    ReleaseDevices();
    Connect(false);
    if (Working()) break;
    ShowPages(false);
    WaitShowing(kRetrySleepMs, [this](int seconds) {
      SetTitle(QString::asprintf("Switching mode ... next try in %d s", seconds));
      panel->ShowSwitching(QString::asprintf("Not back yet. Next try in %d s", seconds));
    });
  }
  if (!Working()) {
    SetTitle(QStringLiteral("Reconnecting FINAL ..."));
    panel->ShowSwitching(QString::asprintf("Looking for the module (try %d of %d) ...", kSilentAttempts + 1,
                                           kSilentAttempts + 1));
    ReleaseDevices();
    Connect(true);
    if (!commandProtocol) prompter.Message("Device could not be restarted! The program has to be restarted!");
  }
  SetSwitching(false);
  if (!Working()) {
    // No dead end: the module may still come, or be plugged in again.
    ShowPages(false);
    StartWatching();
  }
  if (Working() && leavingFlasher && commandProtocol->IsFlasherMode()) {
    // A boot loader stays when it has no firmware to start: say so, and what to do.
    prompter.Message(NoFirmwareMessage());
  }
}

void CVorlix4x20Dlg::RefreshDeviceState() {
  // A mode switch decides itself what to show; a loss of the old connection is expected.
  if (switching) return;
  const bool working =
      !currentLost && commandProtocol && commandProtocol->LastWriteOk() && commandProtocol->IsOpen();
  ShowPages(working);
  // The dead objects go when the watcher finds the module again (not now: an operation may
  // still be unwinding on them). The title no longer names a version.
  if (!working) {
    SetTitle(QStringLiteral("Device not connected!"));
    StartWatching();
  }
}

void CVorlix4x20Dlg::closeEvent(QCloseEvent* event) {
  // A memory operation is never cut off by the close box, nor does the window vanish when
  // it ends: the user chooses to let it finish or to abort it, and sees its result.
  if (commandProtocol && commandProtocol->OperationRunning()) {
    event->ignore();
    if (askingToClose) return;
    askingToClose = true;
    if (prompter.AskYesNo(kCloseDuringOperation)) commandProtocol->AbortOperation();
    askingToClose = false;
    return;
  }
  // Closing in the middle of a wait would pull the window from under the mode switch: the
  // close happens once it is over.
  if (switching || liveClock.Waiting()) {
    event->ignore();
    QTimer::singleShot(kCloseRetryMs, this, [this] { close(); });
    return;
  }
  QWidget::closeEvent(event);
}

void CVorlix4x20Dlg::OnReportSent(const std::vector<uint8_t>& report) {
  if (sentDisplay.Feed(report)) ShowSentDisplay();
}

void CVorlix4x20Dlg::ShowSentDisplay() {
  const CLcdView::State state = sentDisplay.State();
  cardSheet->LcdCard()->LiveView()->SetState(state);
  cardSheet->FontCard()->LiveView()->SetState(state);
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
    case EVENT_DEVICE_LOST: {
      // Raised before the channel closes: the channel may still look open when this
      // arrives, so the loss itself is remembered.
      const int generation = deviceGeneration.load();
      QMetaObject::invokeMethod(
          this,
          [this, generation] {
            if (generation == deviceGeneration.load()) currentLost = true;
            RefreshDeviceState();
          },
          Qt::QueuedConnection);
      return;
    }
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
      PresentResult(quiet, DeviceEventText::WithDetail(DeviceEventText::Failure(param1, param2),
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
