#include "app/CVorlix4x20Dlg.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "app/CAboutDlg.h"
#include "app/CBaseClassForCards.h"
#include "app/CCardFlash.h"
#include "app/CCardFont.h"
#include "app/CCardLCD.h"
#include "app/ConnectionPanel.h"
#include "app/ModuleWatcher.h"
#include "emulator/ModuleFirmware.h"
#include "hid/HIDDevice.h"
#include "hid/ModuleIdentity.h"
#include "protocol/DeviceEventText.h"
#include "protocol/HIDVorlix4x20.h"
#include "splash_editor/CCardSplash.h"
#include "splash_editor/CSplashDialog.h"
#include "support/Clock.h"
#include "support/Prompter.h"
#include "support/WaitCursor.h"
#include "widgets/CLcdView.h"
#include "widgets/DialogRunner.h"

namespace {

// The window's size in the original layout units, converted for an 8 point dialog font.
constexpr QSize kMinimumSize(533, 488);

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A close asked for while the window waits is tried again this often.
constexpr int kCloseRetryMs = 200;
// A module that came while a dialog was open or a wait ran is taken up this soon after.
constexpr int kAppearedRetryMs = 200;

}  // namespace

CVorlix4x20Dlg::CVorlix4x20Dlg(HidBackend& backend, Clock& clock, Prompter& prompter,
                               DialogRunner& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      clock(clock),
      liveClock(clock),
      progress(clock, [this](const ProgressPacer::Step& step,
                             bool withWords) { ShowProgress(step, withWords); }),
      prompter(prompter),
      filePrompts(prompter, [this] { return WorkFolder(); }),
      dialogs(dialogs),
      windowIcon(QStringLiteral(":/icons/app.svg")),
      tapBackend(backend),
      session(tapBackend, liveClock, "", this) {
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
  // Resizable: the pages' lists and views take any room beyond the smallest size. That size
  // follows the pages once the style has settled their frames and fonts (a dark theme's are
  // larger): taken once here, it would cut off the last lines of a page.
  setMinimumSize(stack->minimumSize().expandedTo(kMinimumSize));
  stack->setSizeConstraint(QLayout::SetMinimumSize);
  resize(stack->sizeHint().expandedTo(kMinimumSize));

  // No system menu to extend on this desktop: the About box sits in the window's context
  // menu, on F1 and on a button beside the tabs.
  aboutAction = new QAction(QStringLiteral("&About Vorlix4x20..."), this);
  aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
  aboutAction->setShortcutContext(Qt::WindowShortcut);
  connect(aboutAction, &QAction::triggered, this, &CVorlix4x20Dlg::ShowAbout);
  addAction(aboutAction);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  // The keys that close a window on the desktops people come from (Ctrl+Q, Ctrl+W, and the
  // platform's own, such as Ctrl+F4), asking about a running operation as the close box does.
  auto* closeAction = new QAction(QStringLiteral("&Close"), this);
  QList<QKeySequence> closeKeys{QKeySequence(Qt::CTRL | Qt::Key_Q),
                                QKeySequence(Qt::CTRL | Qt::Key_W)};
  for (QKeySequence::StandardKey standard : {QKeySequence::Quit, QKeySequence::Close}) {
    for (const QKeySequence& keys : QKeySequence::keyBindings(standard)) {
      if (!closeKeys.contains(keys)) closeKeys << keys;
    }
  }
  closeAction->setShortcuts(closeKeys);
  closeAction->setShortcutContext(Qt::WindowShortcut);
  connect(closeAction, &QAction::triggered, this, &QWidget::close);
  addAction(closeAction);
  auto* aboutButton = new QToolButton(cardSheet);
  aboutButton->setText(QStringLiteral("About..."));
  aboutButton->setToolTip(QStringLiteral("About Vorlix4x20 (F1)"));
  aboutButton->setAutoRaise(true);
  connect(aboutButton, &QToolButton::clicked, aboutAction, &QAction::trigger);
  cardSheet->setCornerWidget(aboutButton, Qt::TopRightCorner);

  liveClock.GuardWindow(this);
  // Commands are written on this thread; anything written elsewhere is carried over. Only
  // display reports change the live views: a memory operation's hundreds of requests a
  // second stay where they were written.
  tapBackend.SetTap([this](const std::vector<uint8_t>& report) {
    if (report.empty() || !ModuleFirmware::IsDisplayReport(report[0])) return;
    QMetaObject::invokeMethod(this, [this, report] { OnReportSent(report); }, Qt::AutoConnection);
  });
  ShowSentDisplay();
  watcher = new ModuleWatcher(backend, this);
  connect(watcher, &ModuleWatcher::ModuleAppeared, this, &CVorlix4x20Dlg::OnModuleAppeared);
  appearedLater = new QTimer(this);
  appearedLater->setSingleShot(true);
  appearedLater->setInterval(kAppearedRetryMs);
  connect(appearedLater, &QTimer::timeout, this, &CVorlix4x20Dlg::OnModuleAppeared);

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
  if (!session.LackedPermission()) return "Device not found!\n";
  return std::string("Device not found!\n") + ConnectionPanel::PermissionHint();
}

void CVorlix4x20Dlg::StartWatching() {
  panel->ShowWaiting(session.LackedPermission());
  if (!watcher->Active()) watcher->Start();
}

void CVorlix4x20Dlg::OnModuleAppeared() {
  // Not in the middle of something that holds the device objects or waits for an answer (a
  // dialog's flow may still use them once it closes): the module is taken up right after,
  // not when the watcher happens to report it again. A mode switch follows the module itself.
  if (switching) return;
  if (liveClock.Waiting() || QApplication::activeModalWidget()) {
    if (!appearedLater->isActive()) appearedLater->start();
    return;
  }
  // Still wanted: nothing else has connected since.
  if (!watcher->Active()) return;
  // The objects of a lost module are dead; the new module gets fresh ones.
  ReleaseDevices();
  Connect(false);
  if (Working()) {
    watcher->Stop();
    panel->ShowIdle();
    if (!unfinishedFirmware.empty()) {
      // Back after a firmware write it left in the middle: what it holds, and what to do.
      if (session.Flasher()) {
        prompter.Message("The module is back in flasher mode.\n" + unfinishedFirmware +
                         "\nOn the \"Flash/Eprom\" page choose \"Write firmware (0x2000-0x5FFF)\" "
                         "with the firmware HEX file.");
      }
      unfinishedFirmware.clear();
    }
  } else {
    ShowPages(false);
    panel->ShowWaiting(session.LackedPermission());
  }
}

void CVorlix4x20Dlg::ShowVersionTitle() {
  // A version answer that comes while a switch follows the module is the old connection's
  // (or one the switch waits for): the title is the switch's until the module is back.
  if (!session.Protocol() || followingSwitch) return;
  SetTitle(Text(DeviceEventText::VersionTitle(session.Descriptor()->Product(), session.Protocol()->VersionMajor(),
                                              session.Protocol()->VersionMinor())));
}

void CVorlix4x20Dlg::Connect(bool verbose) {
  ShowPages(false);
  if (session.Protocol()) {
    if (verbose) prompter.Message("Already connected\n");
    return;
  }
  // The module starts afresh as far as the live views know: the connect sends it all.
  sentDisplay.Reset();
  ShowSentDisplay();
  // A listener left over would point into the channel about to go.
  ReleaseDevices();
  if (session.Connect() != ModuleSession::Search::Found) {
    if (verbose) prompter.Message(NotFoundMessage());
    SetTitle(QStringLiteral("Device not found!"));
    return;
  }
  ShowConnected();
}

void CVorlix4x20Dlg::ShowConnected() {
  ShowVersionTitle();
  if (session.Flasher()) {
    cardSheet->SetMode(true);
    cardSheet->FlashCard()->SetMode(true);
  } else {
    cardSheet->SetMode(false);
    cardSheet->LcdCard()->RefreshDisplay();
    cardSheet->FlashCard()->SetMode(false);
    session.OpenInput();
  }
  ShowPages(true);
  // A version answer the module let pass is asked for again; the title follows it.
  if (session.Protocol()->VersionMajor() == -1) session.WaitForVersion();
}

void CVorlix4x20Dlg::ReleaseDevices() {
  session.Release();
  // No delivery from the old objects runs after this point: losses they reported are old.
  ++deviceGeneration;
  currentLost = false;
}

bool CVorlix4x20Dlg::Working() const { return session.Working(); }

void CVorlix4x20Dlg::SetSwitching(bool on) {
  switching = on;
  // The pages stay greyed until the module is back; nothing else starts meanwhile.
  cardSheet->setEnabled(!on);
  aboutAction->setEnabled(!on);
  if (on) watcher->Stop();
}

namespace {

// The switch as the window shows it: the limit's steps in the title, word for word, and how
// far the switch is on the panel's bar.
class WindowSwitchWatch : public ModuleSession::SwitchWatch {
 public:
  WindowSwitchWatch(std::function<void(const QString&)> title, ConnectionPanel& panel)
      : title(std::move(title)), panel(panel) {}
  void Announce(const std::string& text) override {
    title(Text(text));
    tries = true;
  }
  void Progress(Clock::Duration elapsed, Clock::Duration limit) override {
    const int permille = limit.count() > 0 ? static_cast<int>(elapsed.count() * 1000 / limit.count()) : 0;
    panel.ShowSwitchProgress(tries ? QStringLiteral("Not back yet; still looking for the module ...")
                                   : QStringLiteral("The module restarts in its other mode ..."),
                             permille);
  }

 private:
  std::function<void(const QString&)> title;
  ConnectionPanel& panel;
  bool tries = false;
};

}  // namespace

void CVorlix4x20Dlg::SwitchDeviceMode() {
  if (!session.Protocol()) {
    prompter.Message("Connect first!");
    return;
  }
  // The question as the module's users know it, and below it which way the switch goes.
  const char* const where = session.Flasher()
                                ? "The module leaves its boot loader and starts its display firmware (normal mode)."
                                : "The module restarts in its boot loader (flasher mode), which a firmware update "
                                  "needs; the display stays dark until it is switched back.";
  if (!prompter.AskYesNo(std::string("Are you sure you want to switch the mode?\n") + where)) return;
  // Unplugged while the question was up: the connection the answer was about is gone, and
  // the module, when it is back, is taken up as it is.
  if (currentLost || !session.Protocol() || !session.Protocol()->IsOpen()) {
    prompter.Message(kGoneDuringQuestion);
    return;
  }
  // Greying the pages and showing the panel meanwhile takes the focus away; it comes back.
  const QPointer<QWidget> focused = focusWidget();
  SetSwitching(true);
  WaitCursor wait(prompter);
  const bool leavingFlasher = session.Flasher();
  // The module leaves the bus on purpose: the title and the panel say where it is going,
  // not that it is missing.
  const QString headline = QString::fromStdString(ModuleSession::SwitchHeadline(leavingFlasher));
  panel->ShowSwitching(headline, QStringLiteral("The module restarts in its other mode ..."));
  SetTitle(headline);
  ShowPages(false);
  WindowSwitchWatch watch([this](const QString& title) { SetTitle(title); }, *panel);
  followingSwitch = true;
  const ModuleSession::Switch outcome = session.SwitchMode(watch);
  followingSwitch = false;
  // The old objects' loss (the module leaving) is no loss of the new ones.
  ++deviceGeneration;
  currentLost = false;
  if (outcome == ModuleSession::Switch::Done || outcome == ModuleSession::Switch::CameBackUnchanged) {
    ShowConnected();
  } else {
    // Not back: from here on the module is missing, and the panel says so.
    panel->ShowIdle();
    prompter.Message(NotFoundMessage());
    SetTitle(QStringLiteral("Device not found!"));
    prompter.Message("Device could not be restarted! The program has to be restarted!");
  }
  SetSwitching(false);
  if (!Working()) {
    // No dead end: the module may still come, or be plugged in again.
    ShowPages(false);
    StartWatching();
  } else {
    RestoreFocus(focused);
  }
  if (Working() && leavingFlasher && session.Flasher()) {
    // A boot loader stays when it has no firmware to start: say so, and what to do.
    prompter.Message(NoFirmwareMessage());
  }
}

void CVorlix4x20Dlg::RestoreFocus(QWidget* focused) {
  // Where it was, when that control is still on the page shown; else the page's first one.
  if (focused && cardSheet->isAncestorOf(focused) && focused->isVisible() && focused->isEnabled()) {
    focused->setFocus(Qt::OtherFocusReason);
    return;
  }
  cardSheet->FocusIntoPage();
}

void CVorlix4x20Dlg::RefreshDeviceState() {
  // A mode switch decides itself what to show; a loss of the old connection is expected.
  if (switching) return;
  const bool working = !currentLost && session.Working() && session.Protocol()->IsOpen();
  ShowPages(working);
  // The dead objects go when the watcher finds the module again (not now: an operation may
  // still be unwinding on them). The title no longer names a version.
  if (!working) {
    SetTitle(QString::fromUtf8(ConnectionPanel::NotConnectedText()));
    StartWatching();
  }
}

void CVorlix4x20Dlg::closeEvent(QCloseEvent* event) {
  // A memory operation is never cut off by the close box: the user chooses to let it finish
  // or to abort it. Abort closes the window once the result is shown; so does an operation
  // that ends while the question is up, since closing is what the user asked for.
  HIDVorlix4x20* protocol = CommandProtocol();
  const bool running = protocol && protocol->OperationRunning();
  if (running && !closeAfterOperation) {
    event->ignore();
    if (askingToClose) return;
    askingToClose = true;
    closeQuestionWithdrawn = false;
    const bool abort = prompter.AskYesNo(kCloseDuringOperation);
    askingToClose = false;
    // The objects may have been replaced while the question was up.
    protocol = CommandProtocol();
    if (abort && protocol && protocol->OperationRunning()) protocol->AbortOperation();
    if (abort || closeQuestionWithdrawn) {
      closeAfterOperation = true;
      QTimer::singleShot(0, this, [this] { close(); });
    }
    return;
  }
  // Closing in the middle of a wait would pull the window from under the mode switch: the
  // close happens once it is over; a close asked for during an operation also waits until
  // its result has been read.
  if (running || switching || liveClock.Waiting() ||
      (closeAfterOperation && QApplication::activeModalWidget())) {
    event->ignore();
    QTimer::singleShot(kCloseRetryMs, this, [this] { close(); });
    return;
  }
  if (placement) placement->Save(*this);
  QWidget::closeEvent(event);
}

bool CVorlix4x20Dlg::RememberPlacement() {
  placement = std::make_unique<WindowPlacement>(QStringLiteral("window/geometry"));
  return placement->Restore(*this);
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
    case EVENT_ERASE_PROGRESS:
    case EVENT_WRITE_PROGRESS:
    case EVENT_READ_PROGRESS:
      // Paced, from whatever thread the operation runs on.
      progress.Report({code, param1, param2});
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
  if ((code == EVENT_OPERATION_DONE || code == EVENT_OPERATION_FAILED) && askingToClose) {
    // The close question asked about this operation: it goes before the result is shown.
    closeQuestionWithdrawn = true;
    prompter.WithdrawQuestion();
  }
  // The operation's last step is on the screen while its result is.
  if (code == EVENT_OPERATION_DONE || code == EVENT_OPERATION_FAILED) progress.Flush();
  switch (code) {
    case EVENT_OPERATION_DONE:
      if (cardSheet->currentIndex() != CBaseClassForCards::kSplashPage) {
        PresentResult(quiet, DeviceEventText::Completion(param1));
      }
      ResetProgress();
      break;
    case EVENT_OPERATION_FAILED:
      if (param1 == OP_WRITE && static_cast<int32_t>(param2) == RESULT_MODULE_GONE &&
          session.Protocol() && session.Protocol()->IsFlasherMode()) {
        unfinishedFirmware = session.Protocol()->FailureDetail();
      }
      PresentResult(quiet, DeviceEventText::WithDetail(DeviceEventText::Failure(param1, param2),
                                                       session.Protocol() ? session.Protocol()->FailureDetail() : ""));
      ResetProgress();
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

// The window's thread handles events while an operation runs (RunOperation, and the
// protocol's waits on liveClock): a step is painted with the next frame, not at once.
void CVorlix4x20Dlg::ShowProgress(const ProgressPacer::Step& step, bool withWords) {
  ProgressDisplay display = ActiveProgressDisplay(*cardSheet);
  if (!display.status) return;
  if (withWords) {
    display.status->setText(Text(DeviceEventText::Progress(step.code, step.total, step.current)));
  }
  display.bar->setRange(0, static_cast<uint16_t>(step.total));
  display.bar->setValue(static_cast<int>(step.current));
}

void CVorlix4x20Dlg::ResetProgress() {
  ProgressDisplay display = ActiveProgressDisplay(*cardSheet);
  if (!display.status) return;
  display.status->clear();
  display.bar->setValue(0);
}

bool CVorlix4x20Dlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QWidget::eventFilter(watched, event);
}
