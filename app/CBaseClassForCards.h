#pragma once

#include <QTabWidget>
#include <set>

class CardHost;
class CCardFlash;
class CCardFont;
class CCardLCD;
class CCardSplash;

// The tabbed sheet holding the four task pages. In flasher mode only "Flash/Eprom" may be
// chosen; a click on another tab is taken back with a message.
class CBaseClassForCards : public QTabWidget {
  Q_OBJECT
 public:
  enum Page { kLcdPage = 0, kFontPage = 1, kSplashPage = 2, kFlashPage = 3 };

  explicit CBaseClassForCards(CardHost& host, QWidget* parent = nullptr);
  ~CBaseClassForCards() override;

  void SetMode(bool flasher);
  // Puts the focus on the current page's first control when it has no visible place.
  void FocusIntoPage();
  bool IsPageDisabled(int index) const { return disabledPages.count(index) != 0; }

  CCardLCD* LcdCard() const { return lcdCard; }
  CCardFont* FontCard() const { return fontCard; }
  CCardSplash* SplashCard() const { return splashCard; }
  CCardFlash* FlashCard() const { return flashCard; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnCurrentChanged(int index);
  void SetPageDisabled(int index, bool disabled);

  CardHost& host;
  CCardLCD* lcdCard = nullptr;
  CCardFont* fontCard = nullptr;
  CCardFlash* flashCard = nullptr;
  CCardSplash* splashCard = nullptr;
  int previousPage = 0;
  std::set<int> disabledPages;
  bool restoringPage = false;
};
