#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

class CardHost;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// The "Flash/Eprom" page: memory operations started by double-clicking an action, the mode
// switch, and the status line and progress bar the event presentation writes.
class CCardFlash : public QWidget {
  Q_OBJECT
 public:
  explicit CCardFlash(CardHost& host, QWidget* parent = nullptr);
  ~CCardFlash() override;

  // Fills the action list with the entries of the given mode.
  void SetMode(bool flasher);
  bool FlasherMode() const { return flasherMode; }
  // Runs the selected action to its end; nothing when none is selected.
  void RunSelectedAction();

  QLabel* StatusLine() const { return statusLine; }
  QLabel* FirmwareHint() const { return firmwareHint; }
  QProgressBar* ProgressBar() const { return progressBar; }
  QListWidget* ActionList() const { return actionList; }
  QPushButton* SwitchButton() const { return switchButton; }

  static constexpr const char* kHexFilter = "Hex files (*.hex)|*.hex|";
  static constexpr const char* kRangeError = "Start or end address eronated! (start>=end)";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The row with the focus frame becomes the selected one (the first row when none has the
  // frame yet), so the keys act on the row the user sees marked.
  void SelectFramedRow();
  bool RowSelected() const;
  void WriteAction(int32_t memoryType);
  void EraseAction();
  void ReadAction(int32_t memoryType, const char* from, const char* to);
  void CompareAction(int32_t memoryType, const char* from, const char* to);
  void BeginOperation();
  // Runs the range dialog with the given defaults; false when cancelled or when a text is
  // no address (then the user has been told what is accepted).
  bool AskRange(const char* from, const char* to, uint32_t& start, uint32_t& end);
  // Both texts as addresses; false, after telling the user, when one is not.
  bool TakeAddresses(const std::string& from, const std::string& to, uint32_t& start, uint32_t& end);
  // False, after telling the user with both values, when start is not below end.
  bool CheckRange(uint32_t start, uint32_t end);

  CardHost& host;
  bool flasherMode = true;
  QListWidget* actionList = nullptr;
  QProgressBar* progressBar = nullptr;
  QLabel* statusLine = nullptr;
  QLabel* firmwareHint = nullptr;
  QPushButton* switchButton = nullptr;
};
