#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

class CardHost;
class CLcdView;
class PixelGrid;
class QComboBox;
class QPushButton;

// The "Edit font" page: a 5 x 8 pixel grid for one of the display's eight custom
// characters, sent at once with "Send".
class CCardFont : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRows = 8;
  static constexpr int kColumns = 5;

  explicit CCardFont(CardHost& host, QWidget* parent = nullptr);
  ~CCardFont() override;

  // Top row first; bit 4 is the leftmost pixel.
  std::array<uint8_t, 8> Glyph() const;
  void SendGlyph();

  // The pixel toggle at (row, column); its object name is its control identifier.
  QPushButton* Pixel(int row, int column) const { return pixels[row * kColumns + column]; }
  // The toggle with the given control identifier (1021..1060), or null.
  QPushButton* PixelById(int id) const;
  QComboBox* CharacterList() const { return characterList; }
  QPushButton* SendButton() const { return sendButton; }
  // What the tool has sent to the display, custom characters included.
  CLcdView* LiveView() const { return liveView; }
  // The pixel toggles' grid, which grows with the page.
  PixelGrid* Grid() const { return pixelGrid; }

  // Control identifier of the pixel at (row, column).
  static int PixelId(int row, int column);

 private:
  CardHost& host;
  PixelGrid* pixelGrid = nullptr;
  std::array<QPushButton*, kRows * kColumns> pixels{};
  QComboBox* characterList = nullptr;
  QPushButton* sendButton = nullptr;
  CLcdView* liveView = nullptr;
};
