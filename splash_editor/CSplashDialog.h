#pragma once

#include <QWidget>

class CardHost;
class QLabel;
class QProgressBar;
class QPushButton;

// The splash sequence editor: the item list, the editing actions and the transfers to
// and from the module.
class CSplashDialog : public QWidget {
  Q_OBJECT
 public:
  explicit CSplashDialog(CardHost& host, QWidget* parent = nullptr);
  ~CSplashDialog() override;

  QLabel* StatusLine() const { return statusLine; }
  QProgressBar* ProgressBar() const { return progressBar; }

 private:
  CardHost& host;
  QLabel* statusLine = nullptr;
  QProgressBar* progressBar = nullptr;
};
