/*
 * Hosts the splash editor page: the item list beside a fixed-width column of grouped buttons, with
 * a status line, a work-folder line and a progress bar. Single-record edits go through ItemEditor.
 * Deleting, moving and adding cycles go through a SplashBlocks built for each call over the list's
 * rows. Upload, download and import build a ProtocolSplashMemory over the host's protocol and a
 * SplashTransfer that uses the shared encoder and this dialog. Exports encode with an encoder of
 * their own.
 */
#include "splash_editor/CSplashDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "protocol/HIDVorlix4x20.h"
#include "protocol/HexImage.h"
#include "splash/ProtocolSplashMemory.h"
#include "splash/SplashBlocks.h"
#include "splash/SplashCompiler.h"
#include "splash/SplashEncoder.h"
#include "splash/SplashExport.h"
#include "splash/SplashFigures.h"
#include "splash/SplashSourceWriter.h"
#include "splash/SplashTransfer.h"
#include "splash_editor/CListImageCtrl.h"
#include "splash_editor/CSplashPreview.h"
#include "splash_editor/ItemEditor.h"
#include "splash_editor/SplashListRows.h"
#include "support/Prompter.h"
#include "widgets/CardHost.h"
#include "widgets/FittedText.h"
#include "widgets/FolderText.h"
#include "widgets/KeyBindings.h"
#include "widgets/ThemeColors.h"

namespace {

// The export writes the HEX image or, for a name ending in .splash, the splash script.
constexpr const char* kExportFilter = "Hex files (*.hex)|*.hex|Splash scripts (*.splash)|*.splash|";

}  // namespace

CSplashDialog::CSplashDialog(CardHost& host, QWidget* parent)
    : QWidget(parent), host(host), encoder(std::make_unique<SplashEncoder>()) {
  list = new CListImageCtrl(true, this);
  list->InitColumnAndIcons();
  // rows is built over *list and editor over *rows, so the list must exist and have its columns
  // before either.
  rows = std::make_unique<SplashListRows>(*list);
  editor = std::make_unique<ItemEditor>(this, host.Dialogs(), host.Prompts(), *rows);
  BuildControls();
}

// The list's rows own their records and go with it.
CSplashDialog::~CSplashDialog() = default;

void CSplashDialog::BuildControls() {
  // Makes a push button that is not auto-default, with its click wired to the given member action.
  auto button = [this](const char* text, void (CSplashDialog::*action)()) {
    auto* b = new QPushButton(text, this);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, action);
    return b;
  };
  downloadButton = button("Do&wnload from LCD", &CSplashDialog::OnDownload);
  uploadButton = button("&Upload to LCD", &CSplashDialog::OnUpload);
  startSplashButton = button("S&tart splash on LCD", &CSplashDialog::OnStartSplash);
  previewButton = button("Pre&view", &CSplashDialog::OnPreview);
  cleanButton = button("&Clean splash list", &CSplashDialog::OnCleanList);
  importButton = button("&Import *.hex", &CSplashDialog::OnImportHex);
  exportHeaderButton = button("Export &header ...", &CSplashDialog::OnExportHeader);
  exportHexButton = button("E&xport *.hex ...", &CSplashDialog::OnExportHex);
  exportHeaderButton->setToolTip(
      QStringLiteral("Saves the list as a C header (%1) for a firmware build, "
                     "where you choose")
          .arg(QLatin1String(SplashExport::kDefaultFileName)));
  exportHexButton->setToolTip(
      "Saves the list as the splash HEX image an upload sends, or as a splash script "
      "(*.splash), where you choose");
  importButton->setToolTip("Replaces the list with a splash HEX image's or a splash script's");
  appendButton = button("&Append", &CSplashDialog::OnAppend);
  deleteButton = button("&Delete", &CSplashDialog::OnDelete);
  insertAfterButton = button("Insert afte&r ...", &CSplashDialog::OnInsertAfter);
  insertBeforeButton = button("Insert &before ...", &CSplashDialog::OnInsertBefore);
  moveUpButton = button("Move u&p", &CSplashDialog::OnMoveUp);
  moveDownButton = button("Move dow&n", &CSplashDialog::OnMoveDown);
  addCycleButton = button("Add c&ycle", &CSplashDialog::OnAddCycle);
  // The list's double-click, Return, keypad Enter and the keys below reach the same actions as the
  // matching buttons.
  connect(list, &CListImageCtrl::ListDoubleClicked, this, &CSplashDialog::OnEditSelected);
  const auto edit = [this] { OnEditSelected(); };
  KeyBindings::Attach(list, {{Qt::Key_Return, edit},
                             {Qt::Key_Enter, edit},
                             {Qt::Key_Delete, [this] { OnDelete(); }},
                             {Qt::CTRL | Qt::Key_Up, [this] { OnMoveUp(); }},
                             {Qt::CTRL | Qt::Key_Down, [this] { OnMoveDown(); }}});

  statusLine = FittedText::Framed("---", this);
  // Room for two lines whatever it holds (a path is shortened, a longer text cut, both whole
  // in the tooltip): emptied, or filled with a long error, it must not move the buttons below.
  statusLine->HoldLines(2);
  // Starts empty; the ShowWorkFolder call at the end of this method gives it its first text.
  workFolderLine = new FittedText(QString(), this);
  workFolderLine->setForegroundRole(QPalette::PlaceholderText);
  workFolderLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  progressBar = new QProgressBar(this);
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  progressBar->setTextVisible(false);
  progressBar->setStyleSheet(ThemeColors::ProgressSheet());

  // Returns a titled group box together with the vertical layout set on it, for the structured
  // bindings below.
  auto group = [this](const char* title) {
    auto* box = new QGroupBox(title, this);
    return std::make_pair(box, new QVBoxLayout(box));
  };
  auto [transfer, transferLayout] = group("Upload/Download");
  transferLayout->addWidget(downloadButton);
  transferLayout->addWidget(statusLine);
  transferLayout->addWidget(workFolderLine);
  transferLayout->addWidget(progressBar);
  transferLayout->addWidget(uploadButton);

  // Not a second "Upload/Download": these act on the list and the module's own splash.
  auto [content, contentLayout] = group("Splash list");
  contentLayout->addWidget(startSplashButton);
  contentLayout->addWidget(previewButton);
  auto* pair = new QHBoxLayout;
  pair->addWidget(cleanButton);
  pair->addWidget(importButton);
  contentLayout->addLayout(pair);
  auto* exports = new QHBoxLayout;
  exports->addWidget(exportHeaderButton);
  exports->addWidget(exportHexButton);
  contentLayout->addLayout(exports);

  // The buttons in pairs: at the window's smallest the column has room for the hint's lines.
  auto [actions, actionsLayout] = group("Actions on selected item(s)");
  const auto pairOf = [](QPushButton* left, QPushButton* right) {
    auto* row = new QHBoxLayout;
    row->addWidget(left);
    row->addWidget(right);
    return row;
  };
  actionsLayout->addLayout(pairOf(appendButton, deleteButton));
  actionsLayout->addLayout(pairOf(insertAfterButton, insertBeforeButton));
  actionsLayout->addWidget(FittedText::Framed("Double-click on item to edit content", this));
  // Kept as a member so its minimum height can be fixed below and KeysHint can return it.
  keysHint = new FittedText("Or Enter; Delete removes, Ctrl+Up/Down move", this);
  keysHint->setForegroundRole(QPalette::PlaceholderText);
  actionsLayout->addWidget(keysHint);
  actionsLayout->addLayout(pairOf(moveUpButton, moveDownButton));

  auto [cycles, cyclesLayout] = group("Cycles");
  cyclesLayout->addWidget(addCycleButton);
  cyclesLayout->addWidget(FittedText::Framed("Select more items to add them to a cycle", this));

  // The column is fixed at 300 pixels, so the list, added with stretch 1, takes all extra width.
  auto* side = new QWidget(this);
  side->setFixedWidth(300);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  for (QGroupBox* box : {transfer, content, actions, cycles}) {
    box->layout()->setSpacing(4);
    sideLayout->addWidget(box);
  }
  sideLayout->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list, 1);
  layout->addWidget(side);
  // The hint's lines at the column's width count in the window's smallest size from the
  // start, not only once the page has been shown: the column, then its box, laid out now.
  sideLayout->activate();
  actionsLayout->activate();
  keysHint->setMinimumHeight(keysHint->heightForWidth(keysHint->width()));
  // Fills the folder line before any transfer. Transfer calls it again, reading the host's folder
  // afresh each time.
  ShowWorkFolder();
}

// An empty folder from the host is shown as "the current folder"; any other is shortened on the
// line, while the tooltip keeps the full path. The same tooltip also goes on the status line.
void CSplashDialog::ShowWorkFolder() {
  const std::string folder = host.WorkFolder();
  const QString shown =
      folder.empty() ? QStringLiteral("the current folder") : FolderText::Short(folder);
  workFolderLine->SetFullText(QStringLiteral("Saved in %1").arg(shown));
  const QString tip =
      QStringLiteral("Working files (%1, %2, %3) are kept in %4")
          .arg(QLatin1String(SplashTransfer::kWriteFile), QLatin1String(SplashTransfer::kReadFile),
               QLatin1String(SplashExport::kDefaultFileName),
               folder.empty() ? shown : QString::fromStdString(folder));
  workFolderLine->SetTip(tip);
  statusLine->SetTip(tip);
}

// Forwards to ItemEditor. The callers below add or refresh a row only when it returns true.
bool CSplashDialog::EditItem(SplashItem& record, int placementMode) {
  return editor->EditItem(record, placementMode);
}

// Forwards to ItemEditor; runningCount is passed by reference, so a caller's consecutive calls
// share one count.
void CSplashDialog::InsertGenerated(const SplashItem& item, int placementMode, int& runningCount) {
  editor->InsertGenerated(item, placementMode, runningCount);
}

// Also the SplashStatusLine override; Transfer hands *this to SplashTransfer, so SplashTransfer
// can reach it.
void CSplashDialog::SetStatusText(const std::string& text) {
  statusLine->SetFullText(QString::fromStdString(text));
}

// A fresh record is edited first. It is inserted at index only if the edit returns true, so a
// false result leaves the list unchanged.
void CSplashDialog::InsertNew(int placementMode, int index) {
  SplashItem record;
  if (EditItem(record, placementMode)) list->InsertItemAt(index, record);
}

void CSplashDialog::OnAppend() {
  SplashItem record;
  if (EditItem(record, ItemEditor::PlaceAtEnd)) list->AppendItem(record);
}

// Inserts before the first selected row; with no selection, nothing happens.
void CSplashDialog::OnInsertBefore() {
  int first = list->FirstSelected();
  if (first >= 0) InsertNew(ItemEditor::PlaceBefore, first);
}

// With rows 2 and 5 selected, the new item goes to index 3, right after the first selected row.
void CSplashDialog::OnInsertAfter() {
  int first = list->FirstSelected();
  if (first >= 0) InsertNew(ItemEditor::PlaceAfter, first + 1);
}

// Edits the first selected record in place with PlaceAtEnd, and redraws only that row when the
// edit returns true.
void CSplashDialog::OnEditSelected() {
  int first = list->FirstSelected();
  if (first < 0) return;
  if (EditItem(*list->RecordAt(first), ItemEditor::PlaceAtEnd)) list->RefreshRow(first);
}

// Each block action gets a fresh SplashBlocks over rows with an empty edit callback; only AddCycle
// is given one.
void CSplashDialog::OnDelete() {
  SplashBlocks(*rows, host.Prompts(), {}).DeleteItems();
}

void CSplashDialog::OnMoveUp() { SplashBlocks(*rows, host.Prompts(), {}).MoveUp(); }

void CSplashDialog::OnMoveDown() { SplashBlocks(*rows, host.Prompts(), {}).MoveDown(); }

void CSplashDialog::OnAddCycle() {
  // AddCycle's callback opens the editor on the start record it is given and returns the editor's
  // result.
  SplashBlocks(*rows, host.Prompts(), [this](SplashItem& start) {
    return EditItem(start, ItemEditor::PlaceAtEnd);
  }).AddCycle();
}

// With no rows, neither the question nor the clearing happens.
void CSplashDialog::OnCleanList() {
  // The question alone reads as if the module were erased: the second line says it is not.
  if (list->RowCount() > 0 && host.Prompts().AskOkCancel(kCleanQuestion)) list->DeleteAllRows();
}

// The protocol is fetched through a callback rather than once here, so each use asks the host for
// its current one.
ProtocolSplashMemory CSplashDialog::ModuleMemory() {
  return ProtocolSplashMemory([this] { return host.CommandProtocol(); },
                              [this](const std::function<void()>& operation) { host.RunOperation(operation); });
}

SplashTransfer CSplashDialog::Transfer(SplashMemory& memory) {
  // The working files go where the host keeps them, and the line below the status says where.
  const std::string folder = host.WorkFolder();
  // Points the shared encoder at the header path in the host's work folder before the transfer
  // encodes with it.
  encoder->SetFileNames(SplashEncoder::kInitFileName, host.WorkFile(SplashExport::kDefaultFileName));
  ShowWorkFolder();
  // Returned by value and used at once by the callers, while their local memory object is still
  // alive.
  SplashTransfer transfer(*rows, *this, host.Prompts(), memory, *encoder);
  transfer.SetWorkFolder(folder);
  return transfer;
}

// Each transfer action builds its memory and transfer anew, so every click reads the host's
// current protocol and work folder.
void CSplashDialog::OnUpload() {
  ProtocolSplashMemory memory = ModuleMemory();
  Transfer(memory).UploadSplash();
}

void CSplashDialog::OnDownload() {
  ProtocolSplashMemory memory = ModuleMemory();
  Transfer(memory).DownloadSplash();
}

void CSplashDialog::OnImportHex() {
  ProtocolSplashMemory memory = ModuleMemory();
  Transfer(memory).ImportSplashHex();
}

void CSplashDialog::OnExportHeader() { Export(true); }

void CSplashDialog::OnExportHex() { Export(false); }

void CSplashDialog::Export(bool header) {
  Prompter& prompts = host.Prompts();
  // A maximum size of 0 is taken to mean no module is reachable; the budget comes from the module,
  // so nothing is exported without one.
  const uint16_t maxSize = ModuleMemory().MaxStxSize();
  if (maxSize == 0) {
    prompts.Message("Connect the module first: an export holds what fits in its splash memory.");
    return;
  }
  const std::optional<std::string> path =
      header ? prompts.SaveFile("C header files (*.h)|*.h|", SplashExport::kDefaultFileName)
             : prompts.SaveFile(kExportFilter, "splash.hex");
  // Without a path from the save prompt, nothing is written.
  if (!path) return;
  // A name ending in .splash gets the list as a splash script, which compiles back to it.
  const bool script = !header && SplashCompiler::IsSource(*path);
  // An encoder of its own: the upload's working header stays as the last upload left it.
  SplashEncoder exporter;
  exporter.SetFileNames(SplashEncoder::kInitFileName, *path);
  const int32_t budget = SplashBudget(maxSize);
  // Checked before anything is written: an export that does not fit would not be what the
  // module plays.
  SplashImage image = exporter.EncodeSplash(*rows, budget, false);
  // The usage text compares the placed bytes with the budget, and it is shown whether the export
  // succeeds or the list does not fit.
  const std::string usage = SplashFigures::Usage(image.placed, budget);
  if (!image.fits) {
    prompts.Message("Splash data too long!");
    SetStatusText("ERROR: " + usage + "\nNothing was exported: the list does not fit the module.");
    return;
  }
  std::string problem;
  if (header) {
    // For a header, the list is encoded a second time with the last argument true, and Export
    // writes it. An empty Problem text counts as success, as the check below shows.
    image = exporter.EncodeSplash(*rows, budget, true);
    problem = exporter.Export().Problem();
  } else if (script) {
    // Save returns an error text; an empty text means the script was written.
    problem = SplashSourceWriter::Save(*rows, *path);
  } else {
    // WriteHeader runs on the image before its placed bytes are written to the file.
    SplashEncoder::WriteHeader(image);
    // In records of 32 bytes, as the upload writes its image.
    if (!WriteHexImage(32, *path, image.buffer.data(), static_cast<uint32_t>(image.placed)))
      problem = "cannot write " + *path;
  }
  // All three branches report a failure the same way: a message box plus the same text on the
  // status line.
  if (!problem.empty()) {
    const std::string text = "ERROR: Could not export the splash!\n" + problem;
    prompts.Message(text);
    SetStatusText(text);
    return;
  }
  // The header counts the content alone: its SplashSize is named beside the image's bytes.
  SetStatusText(
      usage + "\nExported to " + FolderText::Short(*path).toStdString() +
      (header ? " (" + SplashFigures::Content(static_cast<uint32_t>(image.placed)) + ")" : ""));
}

// Does nothing when the host has no protocol object.
void CSplashDialog::OnStartSplash() {
  if (HIDVorlix4x20* protocol = host.CommandProtocol()) protocol->StartSplash();
}

// findChild reuses a preview that is still open; WA_DeleteOnClose destroys it on close, so the
// next click builds a new one. Either way, Restart and Play run before it is shown and raised.
void CSplashDialog::OnPreview() {
  auto* preview = findChild<CSplashPreview*>();
  if (!preview) {
    preview = new CSplashPreview(*list, host, Clock::Real(), this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
  }
  preview->Restart();
  preview->Play();
  preview->show();
  preview->raise();
}
