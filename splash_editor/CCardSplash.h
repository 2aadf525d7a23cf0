#pragma once

#include <QWidget>

class CardHost;
class CSplashDialog;

// The "Splash screens" page: hosts the splash editor, which fills the whole page.
class CCardSplash : public QWidget {
  Q_OBJECT
 public:
  explicit CCardSplash(CardHost& host, QWidget* parent = nullptr);
  ~CCardSplash() override;

  CSplashDialog* Editor() const { return splashEditor; }

 private:
  CSplashDialog* splashEditor = nullptr;  // a child widget, deleted with the page
};
