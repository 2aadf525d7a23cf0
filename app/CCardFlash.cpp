#include "app/CCardFlash.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <filesystem>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <span>

#include "app/CCompareDlg.h"
#include "app/CCompareResult.h"
#include "app/CReadMinMax.h"
#include "protocol/HIDVorlix4x20.h"
#include "protocol/HexCompare.h"
#include "protocol/MemoryLayout.h"
#include "protocol/MemoryRange.h"
#include "protocol/Reports.h"
#include "splash/SplashImageFile.h"
#include "support/ParseNumber.h"
#include "support/Prompter.h"
#include "support/WaitCursor.h"
#include "widgets/CardHost.h"
#include "widgets/DialogRunner.h"
#include "widgets/FittedText.h"
#include "widgets/KeyBindings.h"
#include "widgets/ThemeColors.h"

namespace {

enum Action { WriteFirmware, EraseFlash, ReadFlash, CompareFlash, WriteEeprom, ReadEeprom, CompareEeprom };

struct Entry {
  const char* text;
  Action action;
};

// The boot loader refuses EEPROM writes, so flasher mode does not offer one: an entry
// that ends without any visible result would only puzzle the user.
constexpr Entry kFlasherEntries[] = {
    {"Write firmware (0x2000-0x5FFF)", WriteFirmware},
    {"Erase flash", EraseFlash},
    {"Read flash", ReadFlash},
    {"Compare flash", CompareFlash},
};
constexpr Entry kNormalEntries[] = {
    {"Write internal EEPROM", WriteEeprom},
    {"Read internal EEPROM", ReadEeprom},
    {"Compare internal EEPROM", CompareEeprom},
};

// The end is exclusive: these cover the whole firmware and all of the EEPROM.
constexpr const char* kFlashFrom = "x2000";
constexpr const char* kFlashTo = "x6000";
constexpr const char* kEepromFrom = "x0000";
constexpr const char* kEepromTo = "x0100";

// Checks a range against the memory before anything is sent; an erase that reaches
// beyond it, to whole blocks, goes ahead only when the user agrees.
bool RangeAccepted(Prompter& prompts, int32_t memoryType, MemoryRange::Use use, uint32_t start,
                   uint32_t end) {
  const MemoryRange range(*MemoryLayout::For(memoryType), use, start, end);
  if (!range.Valid()) {
    prompts.Message(range.Refusal());
    return false;
  }
  const std::string note = range.Note();
  return note.empty() || prompts.AskOkCancel(note + "\nErase these whole blocks?");
}

}  // namespace

CCardFlash::CCardFlash(CardHost& host, QWidget* parent) : QWidget(parent), host(host) {
  auto* actions = new QGroupBox("Double-click to choose action", this);
  actionList = new QListWidget(actions);
  actionList->setMinimumSize(300, 120);
  actionList->setStyleSheet(ThemeColors::ListRowSheet());
  auto* actionsLayout = new QVBoxLayout(actions);
  actionsLayout->addWidget(actionList);
  connect(actionList, &QListWidget::itemDoubleClicked, this, &CCardFlash::RunSelectedAction);
  // Enter runs the row with the focus frame, selected or not yet.
  const auto run = [this] {
    if (!RowSelected() && actionList->currentItem()) SelectFramedRow();
    RunSelectedAction();
  };
  KeyBindings::Attach(actionList, {{Qt::Key_Return, run}, {Qt::Key_Enter, run}, {Qt::Key_Space, run}});
  actionList->installEventFilter(this);
  // The box's title names the mouse only.
  auto* keysHint = new QLabel("Or select with the arrow keys and press Enter", actions);
  keysHint->setForegroundRole(QPalette::PlaceholderText);
  actionsLayout->addWidget(keysHint);

  switchButton = new QPushButton("S&witch\nmode", this);
  switchButton->setFixedSize(96, 150);
  connect(switchButton, &QPushButton::clicked, this, [this] { this->host.SwitchDeviceMode(); });

  auto* status = new QGroupBox("Status", this);
  // Framed as the splash page's texts are, in the mid tone: a box in the text colour is a
  // bright white line on a dark desktop.
  FittedText* statusText = FittedText::Framed(QString(), status);
  statusText->HoldLines(1);
  statusLine = statusText;
  progressBar = new QProgressBar(status);
  progressBar->setTextVisible(false);
  progressBar->setValue(0);
  progressBar->setStyleSheet(ThemeColors::ProgressSheet());
  auto* statusLayout = new QVBoxLayout(status);
  statusLayout->addWidget(statusLine);
  statusLayout->addWidget(progressBar);

  // Normal mode lists no firmware entry; the page says where it is.
  firmwareHint = new QLabel("A firmware update needs flasher mode: press \"Switch mode\" first.", this);
  firmwareHint->setWordWrap(true);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->addWidget(actions, 0, 0);
  grid->addWidget(switchButton, 0, 1, Qt::AlignTop);
  grid->addWidget(firmwareHint, 1, 0, 1, 2);
  grid->addWidget(status, 2, 0, 1, 2);
  // The action list takes the room a larger window gives.
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnMinimumWidth(0, 320);

  SetMode(flasherMode);
}

CCardFlash::~CCardFlash() = default;

void CCardFlash::SetMode(bool flasher) {
  flasherMode = flasher;
  firmwareHint->setVisible(!flasher);
  actionList->clear();
  const std::span<const Entry> entries = flasher ? std::span<const Entry>(kFlasherEntries)
                                                 : std::span<const Entry>(kNormalEntries);
  for (const Entry& entry : entries) {
    auto* item = new QListWidgetItem(entry.text, actionList);
    item->setData(Qt::UserRole, static_cast<int>(entry.action));
  }
  // The list keeps the keys across a mode switch: a row of the new list is marked for them.
  if (actionList->hasFocus()) SelectFramedRow();
}

bool CCardFlash::RowSelected() const { return !actionList->selectedItems().isEmpty(); }

void CCardFlash::SelectFramedRow() {
  if (actionList->count() == 0) return;
  const int row = actionList->currentRow() >= 0 ? actionList->currentRow() : 0;
  actionList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

bool CCardFlash::eventFilter(QObject* watched, QEvent* event) {
  if (watched != actionList || RowSelected()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn) {
    // A page letter, a mode switch or the window's return gives the list the keys: the row
    // it frames is selected, so Enter acts on it. Tab only frames a row (the first arrow key
    // takes it), and a click selects its own.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
        reason != Qt::MouseFocusReason) {
      SelectFramedRow();
    }
  } else if (event->type() == QEvent::KeyPress) {
    // The first arrow key selects the framed row rather than the one past it.
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
          SelectFramedRow();
          return true;
        default:
          break;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CCardFlash::RunSelectedAction() {
  const QList<QListWidgetItem*> selected = actionList->selectedItems();
  if (selected.isEmpty()) return;
  switch (static_cast<Action>(selected.front()->data(Qt::UserRole).toInt())) {
    case WriteFirmware: WriteAction(MEMORY_FLASH); break;
    case EraseFlash: EraseAction(); break;
    case ReadFlash: ReadAction(MEMORY_FLASH, kFlashFrom, kFlashTo); break;
    case CompareFlash: CompareAction(MEMORY_FLASH, kFlashFrom, kFlashTo); break;
    case WriteEeprom: WriteAction(MEMORY_INTERNAL_EEPROM); break;
    case ReadEeprom: ReadAction(MEMORY_INTERNAL_EEPROM, kEepromFrom, kEepromTo); break;
    case CompareEeprom: CompareAction(MEMORY_INTERNAL_EEPROM, kEepromFrom, kEepromTo); break;
  }
}

void CCardFlash::BeginOperation() {
  // The dialog just closed: show the page clean before the operation blocks the thread.
  repaint();
}

void CCardFlash::WriteAction(int32_t memoryType) {
  const std::optional<std::string> file = host.Prompts().OpenFile(kHexFilter, "*.hex");
  if (!file) return;
  // The EEPROM takes any bytes, but a splash image there is most likely the wrong memory.
  if (memoryType == MEMORY_INTERNAL_EEPROM && SplashImageFile::LooksLikeSplash(*file) &&
      !host.Prompts().AskYesNo(SplashImageFile::LooksLikeSplashText(*file) +
                               " It belongs in the splash memory (the splash page uploads it). Write it "
                               "into the EEPROM all the same?"))
    return;
  HIDVorlix4x20* protocol = host.CommandProtocol();
  if (!protocol) return;
  BeginOperation();
  WaitCursor wait(host.Prompts());
  // The outcome reaches the user through the operation's events.
  host.RunOperation([&] { protocol->WriteHexFile(false, memoryType, *file, 0xFFFFFFFFu); });
}

bool CCardFlash::AskRange(const char* from, const char* to, uint32_t& start, uint32_t& end) {
  CReadMinMax dialog(this);
  dialog.fromText = from;
  dialog.toText = to;
  dialog.ShowFields();
  if (host.Dialogs().Run(dialog) != QDialog::Accepted) return false;
  dialog.TakeFields();
  return TakeAddresses(dialog.fromText, dialog.toText, start, end);
}

bool CCardFlash::TakeAddresses(const std::string& from, const std::string& to, uint32_t& start, uint32_t& end) {
  for (const std::string* text : {&from, &to}) {
    if (!ParseNumber(*text)) {
      host.Prompts().Message("'" + *text + "' is not an address: type " + NumberForms() + ".");
      return false;
    }
  }
  start = *ParseNumber(from);
  end = *ParseNumber(to);
  return true;
}

bool CCardFlash::CheckRange(uint32_t start, uint32_t end) {
  if (start < end) return true;
  host.Prompts().Message(std::string(kRangeError) + "\n" + RangeProblem(start, end));
  return false;
}

void CCardFlash::EraseAction() {
  uint32_t start = 0;
  uint32_t end = 0;
  if (!AskRange(kFlashFrom, kFlashTo, start, end) || !CheckRange(start, end) ||
      !RangeAccepted(host.Prompts(), MEMORY_FLASH, MemoryRange::Use::kErase, start, end))
    return;
  HIDVorlix4x20* protocol = host.CommandProtocol();
  if (!protocol) return;
  BeginOperation();
  WaitCursor wait(host.Prompts());
  host.RunOperation([&] { protocol->EraseFlash(false, start, end); });
}

void CCardFlash::ReadAction(int32_t memoryType, const char* from, const char* to) {
  const std::optional<std::string> file = host.Prompts().SaveFile(kHexFilter, "read.hex");
  if (!file) return;
  uint32_t start = 0;
  uint32_t end = 0;
  if (!AskRange(from, to, start, end) || !CheckRange(start, end) ||
      !RangeAccepted(host.Prompts(), memoryType, MemoryRange::Use::kRead, start, end))
    return;
  HIDVorlix4x20* protocol = host.CommandProtocol();
  if (!protocol) return;
  BeginOperation();
  WaitCursor wait(host.Prompts());
  host.RunOperation([&] { protocol->ReadToHexFile(false, memoryType, *file, start, end); });
}

void CCardFlash::CompareAction(int32_t memoryType, const char* from, const char* to) {
  CCompareDlg dialog(host.Prompts(), this);
  dialog.fromText = from;
  dialog.toText = to;
  dialog.ShowFields();
  if (host.Dialogs().Run(dialog) != QDialog::Accepted) return;
  dialog.TakeFields();
  uint32_t start = 0;
  uint32_t end = 0;
  if (!TakeAddresses(dialog.fromText, dialog.toText, start, end) || !CheckRange(start, end)) return;
  if (dialog.fromController &&
      !RangeAccepted(host.Prompts(), memoryType, MemoryRange::Use::kRead, start, end))
    return;
  if (dialog.fromController) {
    // The controller's copy is a working file; one already there is replaced only when the
    // user says so.
    if (dialog.file1Name == CCompareDlg::kControllerFile) dialog.file1Name = host.WorkFile(dialog.file1Name);
    if (std::filesystem::exists(dialog.file1Name) &&
        !host.Prompts().AskOkCancel(dialog.file1Name + " exists. Replace it with the controller's memory?"))
      return;
  }
  HexCompareResult result;
  {
    WaitCursor wait(host.Prompts());
    if (dialog.fromController) {
      HIDVorlix4x20* protocol = host.CommandProtocol();
      if (!protocol) {
        host.Prompts().Message("Connect first!");
        return;
      }
      BeginOperation();
      // A failed read is reported by its own events; file 1 then holds an older read, or
      // nothing, and comparing it would pass that off as the module's memory.
      bool read = false;
      host.RunOperation([&] { read = protocol->ReadToHexFile(false, memoryType, dialog.file1Name, start, end); });
      if (!read) return;
    }
    // The range the user gave is the one compared; data outside it is said, not passed over.
    result = CompareHexFiles(dialog.file1Name, dialog.file2Name, CompareRange::Of(start, end),
                             dialog.writeDumps != 0, host.WorkFolder());
  }
  if (result.outcome != HexCompareResult::Compared) {
    host.Prompts().Message(result.text);
    return;
  }
  CCompareResult resultDialog(this);
  resultDialog.resultText = result.text;
  // The compare stands; the dumps the user asked for but did not get are said below it.
  for (const std::string& problem : result.dumpProblems) resultDialog.resultText += "\r\n" + problem;
  resultDialog.ShowFields();
  host.Dialogs().Run(resultDialog);
}
