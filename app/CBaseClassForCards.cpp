#include "app/CBaseClassForCards.h"

#include <QShowEvent>
#include <QTabBar>

#include "app/CCardFlash.h"
#include "app/CCardFont.h"
#include "app/CCardLCD.h"
#include "splash_editor/CCardSplash.h"
#include "support/Prompter.h"
#include "widgets/CardHost.h"

CBaseClassForCards::CBaseClassForCards(CardHost& host, QWidget* parent) : QTabWidget(parent), host(host) {
  lcdCard = new CCardLCD(host);
  fontCard = new CCardFont(host);
  splashCard = new CCardSplash(host);
  flashCard = new CCardFlash(host);
  addTab(lcdCard, QStringLiteral("&LCD"));
  addTab(fontCard, QStringLiteral("Edit &font"));
  addTab(splashCard, QStringLiteral("&Splash screens"));
  addTab(flashCard, QStringLiteral("Flash/&Eprom"));
  setCurrentIndex(kLcdPage);
  previousPage = kLcdPage;
  connect(this, &QTabWidget::currentChanged, this, &CBaseClassForCards::OnCurrentChanged);
}

CBaseClassForCards::~CBaseClassForCards() {
  // Removing pages moves the current tab; that is no user's choice to guard.
  disconnect(this, &QTabWidget::currentChanged, this, &CBaseClassForCards::OnCurrentChanged);
  // The pages go before the sheet, in the order they were added.
  delete lcdCard;
  lcdCard = nullptr;
  delete fontCard;
  fontCard = nullptr;
  delete splashCard;
  splashCard = nullptr;
  delete flashCard;
  flashCard = nullptr;
}

void CBaseClassForCards::showEvent(QShowEvent* event) {
  QTabWidget::showEvent(event);
  FocusIntoPage();
}

void CBaseClassForCards::FocusIntoPage() {
  // Keys need a place to land: with no focus, or with it left on a hidden control, the window
  // would otherwise start on the tab bar (or nowhere), and a tab's letter would leave the
  // keys there instead of on the page it opens. The tab bar keeps a focus the user gave it.
  QWidget* focus = window()->focusWidget();
  if (focus && focus->isVisible()) return;
  QWidget* page = currentWidget();
  if (!page) return;
  for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && page->isAncestorOf(w) && w->isVisibleTo(page) &&
        w->isEnabled()) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void CBaseClassForCards::SetMode(bool flasher) {
  // The page is changed while it is allowed, so the guard never objects to the program.
  if (flasher) {
    setCurrentIndex(kFlashPage);
    for (int index : {kLcdPage, kFontPage, kSplashPage}) SetPageDisabled(index, true);
  } else {
    // Back from flasher mode the LCD page comes first; a module that was only away finds
    // the page the user was on.
    const bool wasFlasher = IsPageDisabled(kLcdPage);
    for (int index : {kLcdPage, kFontPage, kSplashPage}) SetPageDisabled(index, false);
    if (wasFlasher) setCurrentIndex(kLcdPage);
  }
}

void CBaseClassForCards::SetPageDisabled(int index, bool disabled) {
  if (disabled) {
    disabledPages.insert(index);
  } else {
    disabledPages.erase(index);
  }
  // The tab stays clickable (a click explains why it is refused); grey text hints at it.
  tabBar()->setTabTextColor(index, palette().color(disabled ? QPalette::Disabled : QPalette::Active,
                                                   QPalette::WindowText));
}

void CBaseClassForCards::OnCurrentChanged(int index) {
  if (restoringPage) return;
  if (!IsPageDisabled(index)) {
    previousPage = index;
    FocusIntoPage();
    return;
  }
  restoringPage = true;
  setCurrentIndex(previousPage);
  restoringPage = false;
  host.Prompts().Message("Not enabled in this mode!");
}
