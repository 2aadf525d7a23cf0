#include "app/CCardFont.h"

#include "splash_editor/CardHost.h"

CCardFont::CCardFont(CardHost& host, QWidget* parent) : QWidget(parent), host(host) {}
CCardFont::~CCardFont() = default;
std::array<uint8_t, 8> CCardFont::Glyph() const { return {}; }
void CCardFont::SendGlyph() {}
QPushButton* CCardFont::PixelById(int) const { return nullptr; }
int CCardFont::PixelId(int, int) { return 0; }
