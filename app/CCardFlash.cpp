#include "app/CCardFlash.h"

#include "splash_editor/CardHost.h"

CCardFlash::CCardFlash(CardHost& host, QWidget* parent) : QWidget(parent), host(host) {}
CCardFlash::~CCardFlash() = default;
void CCardFlash::SetMode(bool flasher) { flasherMode = flasher; }
void CCardFlash::RunSelectedAction() {}
void CCardFlash::WriteAction(int32_t) {}
void CCardFlash::EraseAction() {}
void CCardFlash::ReadAction(int32_t, const char*, const char*) {}
void CCardFlash::CompareAction(int32_t, const char*, const char*) {}
void CCardFlash::BeginOperation() {}
