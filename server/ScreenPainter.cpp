#include "server/ScreenPainter.h"

#include <algorithm>
#include <string>

#include "server/DisplayCharset.h"
#include "server/GlyphLibrary.h"

namespace {

// Where a widget's coordinates land: the screen, or the inside of a frame (clipped to the
// frame's window and scrolled by its offset).
struct View {
  int originX = 0;  // canvas column of the widget's x = 1
  int originY = 0;
  int left = 0;  // clip, canvas cells, inclusive
  int top = 0;
  int right = DisplayState::kWidth - 1;
  int bottom = DisplayState::kHeight - 1;
  bool Inside(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// A canvas that clips to a view.
class ViewCanvas {
 public:
  ViewCanvas(Canvas& canvas, const View& view) : canvas(canvas), view(view) {}
  void Put(int x, int y, const Canvas::Cell& cell) {
    if (view.Inside(x, y)) canvas.Put(x, y, cell);
  }
  void Text(int x, int y, const std::string& text) {
    size_t pos = 0;
    for (int cx = x; pos < text.size() && cx <= view.right; ++cx) Put(cx, y, DisplayCharset::Next(text, pos));
  }
  Canvas& canvas;
  const View& view;
};

// The part of text a scroller shows at this frame, as characters from `offset`.
int Steps(int64_t frame, int speed) {
  if (speed == 0) return 0;
  return static_cast<int>(speed > 0 ? frame / speed : frame * -speed);
}

std::string Slice(const std::string& text, int from, int count) {
  std::string out;
  size_t pos = 0;
  for (int i = 0; pos < text.size() && i < from + count; ++i) {
    const size_t start = pos;
    DisplayCharset::Decode(text, pos);
    if (i >= from) out.append(text, start, pos - start);
  }
  return out;
}

// Back and forth over `span` positions, resting a step at either end.
int Bounce(int steps, int span) {
  if (span <= 0) return 0;
  const int phase = steps % (2 * (span + 1));
  return phase <= span ? phase : 2 * span + 1 - phase;
}

void PaintScroller(ViewCanvas& out, const Widget& w, int64_t frame) {
  const int x0 = out.view.originX + w.x - 1;
  const int y0 = out.view.originY + w.y - 1;
  const int width = w.right - w.x + 1;
  const int rows = w.bottom - w.y + 1;
  if (width <= 0 || rows <= 0) return;
  const int length = DisplayCharset::Length(w.text);
  const int steps = Steps(frame, w.speed);
  if (w.direction == 'v') {
    const int lines = (length + width - 1) / width;
    const int first = Bounce(steps, lines - rows);
    for (int r = 0; r < rows; ++r) out.Text(x0, y0 + r, Slice(w.text, (first + r) * width, width));
    return;
  }
  if (length <= width) {
    out.Text(x0, y0, w.text);
    return;
  }
  if (w.direction == 'm') {
    // Round and round, entering from mid-width, with half the width between the end and the start.
    const int gap = width / 2;
    const std::string loop = std::string(static_cast<size_t>(gap), ' ') + w.text;
    const int start = steps % (length + gap);
    out.Text(x0, y0, Slice(loop + loop, start, width));
    return;
  }
  // 'h': back and forth, so the ends can be read.
  out.Text(x0, y0, Slice(w.text, Bounce(steps, length - width), width));
}

void PaintWidget(ViewCanvas& out, const Widget& w, int64_t frame) {
  const int x = out.view.originX + w.x - 1;
  const int y = out.view.originY + w.y - 1;
  Canvas scratch;  // bars and icons draw here first, then clip to the view
  auto copy = [&](int fromX, int toX, int fromY, int toY) {
    for (int cy = std::max(fromY, 0); cy <= std::min(toY, DisplayState::kHeight - 1); ++cy) {
      for (int cx = std::max(fromX, 0); cx <= std::min(toX, DisplayState::kWidth - 1); ++cx) {
        out.Put(cx, cy, scratch.At(cx, cy));
      }
    }
  };
  switch (w.type) {
    case Widget::Type::String: out.Text(x, y, w.text); break;
    case Widget::Type::Title: break;  // drawn by the screen
    case Widget::Type::HBar:
      if (!scratch.Inside(x, y)) break;
      for (int cx = x; cx < DisplayState::kWidth; ++cx) scratch.Put(cx, y, out.canvas.At(cx, y));
      GlyphLibrary::HorizontalBar(scratch, x, y, std::max(w.value, 0));
      copy(x, DisplayState::kWidth - 1, y, y);
      break;
    case Widget::Type::VBar:
      if (!scratch.Inside(x, y)) break;
      for (int cy = 0; cy <= y; ++cy) scratch.Put(x, cy, out.canvas.At(x, cy));
      GlyphLibrary::VerticalBar(scratch, x, y, std::max(w.value, 0));
      copy(x, x, 0, y);
      break;
    case Widget::Type::PBar: {
      if (w.width <= 0 || !scratch.Inside(x, y)) break;
      int cx = x;
      ViewCanvas labels(scratch, out.view);
      labels.Text(cx, y, w.text);
      cx += DisplayCharset::Length(w.text);
      const int cells = std::max(0, w.width - DisplayCharset::Length(w.text) - DisplayCharset::Length(w.endText));
      for (int i = 0; i < cells; ++i) scratch.Put(cx + i, y, ' ');
      GlyphLibrary::HorizontalBar(scratch, cx, y, std::clamp(w.value, 0, 1000) * cells * 5 / 1000);
      labels.Text(cx + cells, y, w.endText);
      copy(x, x + w.width - 1, y, y);
      break;
    }
    case Widget::Type::Icon:
      if (!scratch.Inside(x, y)) break;
      GlyphLibrary::Icon(scratch, x, y, w.text);
      copy(x, x, y, y);
      break;
    case Widget::Type::Scroller: PaintScroller(out, w, frame); break;
    case Widget::Type::Frame: break;  // its widgets are drawn through it
    case Widget::Type::Num:
      if (w.value > 10) break;  // a blanked digit or colon
      GlyphLibrary::BigDigit(scratch, x, w.value);
      copy(x, x + (w.value == 10 ? 0 : 2), 0, DisplayState::kHeight - 1);
      break;
  }
}

// Where a title too long for its window starts at this frame: it rests at either end for
// two seconds and moves a character a frame in between.
int TitleOffset(int span, int64_t frame) {
  if (span <= 0) return 0;
  constexpr int kRest = 15;  // frames
  const int t = static_cast<int>(frame % (2 * (span - 1 + kRest)));
  if (t < kRest) return 0;
  if (t < kRest + span - 1) return t - kRest + 1;
  if (t < 2 * kRest + span - 1) return span;
  return span - 1 - (t - (2 * kRest + span - 1));
}

}  // namespace

void ScreenPainter::Title(Canvas& canvas, int y, const std::string& text, int64_t frame) {
  // Full blocks, a blank, the title in a window six cells narrower than the row, a blank, blocks.
  const int width = canvas.Width();
  const int window = width - 6;
  const int length = DisplayCharset::Length(text);
  const int shown = std::min(length, window);
  for (int x = 0; x < width; ++x) canvas.Put(x, y, GlyphLibrary::kFullBlock);
  canvas.Put(2, y, ' ');
  canvas.PutText(3, y, Slice(text, TitleOffset(length - window, frame), shown));
  canvas.Put(3 + shown, y, ' ');
}

void ScreenPainter::Paint(const Screen& screen, Canvas& canvas, int64_t frame) {
  View whole;
  ViewCanvas out(canvas, whole);
  for (const Widget& w : screen.Widgets()) {
    if (!w.set || !w.frame.empty()) continue;
    if (w.type == Widget::Type::Title) {
      Title(canvas, 0, w.text, frame);
      continue;
    }
    if (w.type != Widget::Type::Frame) {
      PaintWidget(out, w, frame);
      continue;
    }
    View inner;
    inner.left = std::max(w.x - 1, whole.left);
    inner.top = std::max(w.y - 1, whole.top);
    inner.right = std::min(w.right - 1, whole.right);
    inner.bottom = std::min(w.bottom - 1, whole.bottom);
    const int visible = w.bottom - w.y + 1;
    int offset = 0;
    if (w.direction == 'v' && w.height > visible && visible > 0) {
      offset = Steps(frame, w.speed) % (w.height - visible + 1);
    }
    inner.originX = w.x - 1;
    inner.originY = w.y - 1 - offset;
    ViewCanvas framed(canvas, inner);
    for (const Widget& child : screen.Widgets()) {
      if (child.set && child.frame == w.id) PaintWidget(framed, child, frame);
    }
  }
}
