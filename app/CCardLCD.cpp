#include "app/CCardLCD.h"

#include "splash_editor/CardHost.h"

CCardLCD::CCardLCD(CardHost& host, QWidget* parent, int) : QWidget(parent), host(host) {}
CCardLCD::~CCardLCD() = default;
void CCardLCD::SendLeds() {}
void CCardLCD::SendContrast() {}
void CCardLCD::SendBacklight() {}
void CCardLCD::SendText() {}
void CCardLCD::RefreshDisplay() {}
void CCardLCD::ShowKeys(int first, int second) { ApplyKeys(first, second); }
void CCardLCD::ShowIrReceived() {}
void CCardLCD::OnTimer() {}
void CCardLCD::OnCommands() {}
void CCardLCD::ApplyKeys(int first, int second) {
  firstKey = first;
  secondKey = second;
}
void CCardLCD::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
const char* CCardLCD::StartText() { return ""; }
