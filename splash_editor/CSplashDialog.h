#pragma once

#include <QWidget>
#include <memory>

#include "splash/ProtocolSplashMemory.h"
#include "splash/SplashStatusLine.h"
#include "widgets/FittedText.h"

class CardHost;
class CListImageCtrl;
class ItemEditor;
class QLabel;
class QProgressBar;
class QPushButton;
class SplashEncoder;
class SplashMemory;
class SplashTransfer;
class SplashListRows;
struct SplashItem;

// The splash sequence editor: the item list (the only copy of the splash content in the
// tool), the editing actions on it and the transfers to and from the module. Actions that
// need a selection do nothing without one; buttons are never disabled.
class CSplashDialog : public QWidget, public SplashStatusLine {
  Q_OBJECT
 public:
  explicit CSplashDialog(CardHost& host, QWidget* parent = nullptr);
  ~CSplashDialog() override;

  // Paths in it are shortened to fit, whole in its tooltip.
  FittedText* StatusLine() const { return statusLine; }
  // Says where the working files are kept.
  FittedText* WorkFolderLine() const { return workFolderLine; }
  // How to edit, move and remove items from the keyboard.
  QLabel* KeysHint() const { return keysHint; }
  QProgressBar* ProgressBar() const { return progressBar; }
  CListImageCtrl* List() const { return list; }
  SplashListRows& Rows() const { return *rows; }

  // See ItemEditor.
  bool EditItem(SplashItem& record, int placementMode);
  void InsertGenerated(const SplashItem& item, int placementMode, int& runningCount);

  void SetStatusText(const std::string& text) override;

  static constexpr const char* kCleanQuestion =
      "Are you sure you want to delete the splash content?\n"
      "Only the list in this editor is cleared; the splash stored in the module stays until an "
      "upload replaces it.";

  // The actions, one per button (and the list's double-click).
  void OnAppend();
  void OnInsertBefore();
  void OnInsertAfter();
  void OnEditSelected();
  void OnDelete();
  void OnMoveUp();
  void OnMoveDown();
  void OnAddCycle();
  void OnCleanList();
  void OnUpload();
  void OnDownload();
  void OnImportHex();
  void OnStartSplash();
  // Save the list, encoded as an upload would send it, as a C header or a HEX image where
  // the user chooses.
  void OnExportHeader();
  void OnExportHex();
  // Opens the preview window (one at a time), playing the list as it is now.
  void OnPreview();

  // Buttons (public so tests can press them).
  QPushButton* downloadButton = nullptr;
  QPushButton* uploadButton = nullptr;
  QPushButton* startSplashButton = nullptr;
  QPushButton* previewButton = nullptr;
  QPushButton* cleanButton = nullptr;
  QPushButton* importButton = nullptr;
  QPushButton* exportHeaderButton = nullptr;
  QPushButton* exportHexButton = nullptr;
  QPushButton* appendButton = nullptr;
  QPushButton* deleteButton = nullptr;
  QPushButton* insertAfterButton = nullptr;
  QPushButton* insertBeforeButton = nullptr;
  QPushButton* moveUpButton = nullptr;
  QPushButton* moveDownButton = nullptr;
  QPushButton* addCycleButton = nullptr;

 private:
  SplashTransfer Transfer(SplashMemory& memory);
  // The module's splash memory, reached through the host's protocol object; its
  // operations run where the host runs memory operations.
  ProtocolSplashMemory ModuleMemory();
  void BuildControls();
  void InsertNew(int placementMode, int index);
  void Export(bool header);
  void ShowWorkFolder();

  CardHost& host;
  CListImageCtrl* list = nullptr;
  FittedText* statusLine = nullptr;
  FittedText* workFolderLine = nullptr;
  FittedText* keysHint = nullptr;
  QProgressBar* progressBar = nullptr;
  std::unique_ptr<SplashListRows> rows;
  std::unique_ptr<ItemEditor> editor;
  std::unique_ptr<SplashEncoder> encoder;  // every encode also writes "SplashContent.h"
};
