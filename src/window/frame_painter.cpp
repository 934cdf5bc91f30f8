#include "window/frame_painter.h"

#include <algorithm>
#include <cstring>

#include "base/pc_colours.h"

namespace celbox {

const std::array<uint32_t, 16> kVgaColours = [] {
  std::array<uint32_t, 16> argb{};
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000 | kVgaRgb[i];
  return argb;
}();

namespace {

int64_t VgaFrameAt(int64_t ms) {
  return ms * kVgaFramesPerSecond / 1000;
}

// The first millisecond at which VGA frame `frame` has begun.
int64_t MsOfVgaFrame(int64_t frame) {
  return (frame * 1000 + kVgaFramesPerSecond - 1) / kVgaFramesPerSecond;
}

int64_t MsUntilPeriodTurns(int64_t ms, int framesPerPhase) {
  int64_t next = (VgaFrameAt(ms) / framesPerPhase + 1) * framesPerPhase;
  return std::max<int64_t>(MsOfVgaFrame(next) - ms, 1);
}

bool CursorDrawable(const Frame& frame) {
  return frame.cursorShown && frame.cursorStart <= frame.cursorStop &&
         frame.cursorStart < kGlyphHeight;
}

// Division rounding down, also for the points left of or above the screen.
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool AnyBlinkingCell(const Frame& frame) {
  for (const auto& row : frame.cells) {
    for (const Cell& cell : row) {
      if (cell.attr & 0x80) return true;
    }
  }
  return false;
}

}  // namespace

BlinkPhase BlinkPhaseAt(int64_t ms) {
  int64_t frame = VgaFrameAt(ms);
  return {(frame / kTextBlinkFrames) % 2 == 0, (frame / kCursorBlinkFrames) % 2 == 0};
}

int MsUntilBlinkTurns(const Frame& frame, int64_t ms, bool ice) {
  // The cursor's period divides the text's: when the cursor blinks, its turns are the next ones.
  if (CursorDrawable(frame)) return static_cast<int>(MsUntilPeriodTurns(ms, kCursorBlinkFrames));
  if (!ice && AnyBlinkingCell(frame))
    return static_cast<int>(MsUntilPeriodTurns(ms, kTextBlinkFrames));
  return -1;
}

FramePainter::FramePainter(const VgaFont& font, uint32_t* pixels) : font_(font), pixels_(pixels) {
  constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
  if (pixels_ == nullptr) {
    own_.assign(kPixels, kVgaColours[0]);
    pixels_ = own_.data();
  } else {
    std::fill_n(pixels_, kPixels, kVgaColours[0]);
  }
}

void FramePainter::keepPixels() {
  if (pixels_ == own_.data()) return;
  own_.assign(pixels_, pixels_ + static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  pixels_ = own_.data();
}

FramePainter::CursorLines FramePainter::CursorOf(const Frame& frame, BlinkPhase phase) {
  CursorLines cursor;
  if (!CursorDrawable(frame) || !phase.cursor) return cursor;
  int first = frame.cursorStart, last = frame.cursorStop;
  if (last < kGlyphHeight / 2) {
    // A shape given in the 8 lines of the older adapters' cell is scaled to the 16 of this one,
    // as the VGA's cursor emulation does: the program's 4..5 stays a bar in the middle.
    first *= 2;
    last = last * 2 + 1;
  }
  // Lines past the cell's last are not drawn, as on the VGA.
  cursor = {frame.cursorRow, std::min(frame.cursorColumn, kColumns), first,
            std::min(last, kGlyphHeight - 1)};
  return cursor;
}

bool FramePainter::paint(const Frame& frame, BlinkPhase phase, bool ice) {
  if (ice != shownIce_) valid_ = false;
  if (frame.palette != shown_.palette || frame.font != shown_.font) {
    takeLooks(frame);
    valid_ = false;
  }
  CursorLines cursor = CursorOf(frame, phase);
  bool textTurned = !valid_ || (!ice && phase.text != shownPhase_.text);
  bool cursorMoved = !valid_ || !(cursor == shownCursor_);
  bool changed = false;
  for (int row = 1; row <= kRows; ++row) {
    ColumnSpan& span = changed_[row - 1];
    span = ColumnSpan{};
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = frame.cells[row - 1][column - 1];
      bool atCursor = (row == cursor.row && column == cursor.column) ||
                      (row == shownCursor_.row && column == shownCursor_.column);
      if (valid_ && cell == shown_.cells[row - 1][column - 1] &&
          !(textTurned && (cell.attr & 0x80)) && !(cursorMoved && atCursor)) {
        continue;
      }
      bool cursorHere = row == cursor.row && column == cursor.column;
      paintCell(row, column, cell, phase.text, ice, cursorHere ? cursor : CursorLines{});
      span.first = std::min(span.first, column);
      span.last = column;
      changed = true;
    }
  }
  shown_ = frame;
  shownPhase_ = phase;
  shownCursor_ = cursor;
  shownIce_ = ice;
  valid_ = true;
  return changed;
}

// The screen's own palette and font, as a VGA shows them. The window keeps the VGA's cells of
// 16 pixel rows: a font of another height has its rows stretched or thinned to them, which shows
// the file's own glyphs where a VGA would show more or fewer rows of text.
void FramePainter::takeLooks(const Frame& frame) {
  for (std::size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = frame.palette ? 0xFF000000 | (*frame.palette)[i] : kVgaColours[i];
  }
  const ScreenFont* font = frame.font.get();
  ownGlyphs_ = font != nullptr && font->height > 0 &&
               font->bitmap.size() ==
                   static_cast<std::size_t>(font->glyphs) * static_cast<std::size_t>(font->height);
  glyphs_.clear();
  if (!ownGlyphs_) return;
  const auto height = static_cast<std::size_t>(font->height);
  glyphs_.resize(static_cast<std::size_t>(font->glyphs));
  for (std::size_t code = 0; code < glyphs_.size(); ++code) {
    for (std::size_t y = 0; y < kGlyphHeight; ++y) {
      glyphs_[code][y] =
          static_cast<uint8_t>(font->bitmap[code * height + y * height / kGlyphHeight]);
    }
  }
}

void FramePainter::paintCell(int row, int column, Cell cell, bool textOn, bool ice,
                             const CursorLines& cursor) {
  const uint32_t foreground = colours_[cell.attr & 0x0F];
  // Where bit 7 blinks, backgrounds are the eight dark colours; with iCE colours it is the
  // background's intensity.
  const uint32_t background = colours_[(cell.attr >> 4) & (ice ? 0x0F : 0x07)];
  const bool glyphShown = ice || textOn || !(cell.attr & 0x80);
  // A font of 512 glyphs takes attribute bit 3 for its second half, as the VGA's does.
  const std::size_t ownGlyph = cell.ch + (glyphs_.size() == 512 && (cell.attr & 0x08) ? 256u : 0u);
  const Glyph& glyph = ownGlyphs_ ? glyphs_[ownGlyph] : font_.glyph(cell.ch);
  uint32_t* line = pixels_ + static_cast<std::size_t>(row - 1) * kGlyphHeight * kScreenWidth +
                   static_cast<std::size_t>(column - 1) * kGlyphWidth;
  for (int y = 0; y < kGlyphHeight; ++y, line += kScreenWidth) {
    unsigned bits = glyphShown ? glyph[y] : 0u;
    if (y >= cursor.first && y <= cursor.last) bits = 0xFF;
    for (int x = 0; x < kGlyphWidth; ++x) line[x] = (bits >> (7 - x)) & 1 ? foreground : background;
  }
}

Layout LayoutFor(int windowWidth, int windowHeight) {
  int scale = std::max(1, std::min(windowWidth / kScreenWidth, windowHeight / kScreenHeight));
  return {scale, (windowWidth - kScreenWidth * scale) / 2,
          (windowHeight - kScreenHeight * scale) / 2};
}

// Each source row is widened once; its copies are whole-row copies.
void CopyScaled(const uint32_t* screen, PixelRect from, uint32_t* to, int toPitch, int scale) {
  const std::size_t rowBytes = static_cast<std::size_t>(from.w) * scale * sizeof(uint32_t);
  auto* out = reinterpret_cast<unsigned char*>(to);
  for (int y = from.y; y < from.y + from.h; ++y) {
    const uint32_t* in = screen + static_cast<std::size_t>(y) * kScreenWidth + from.x;
    auto* first = reinterpret_cast<uint32_t*>(out);
    if (scale == 2) {
      for (int x = 0; x < from.w; ++x) first[2 * x] = first[2 * x + 1] = in[x];
    } else {
      for (int x = 0; x < from.w; ++x) std::fill_n(first + x * scale, scale, in[x]);
    }
    out += toPitch;
    for (int copy = 1; copy < scale; ++copy, out += toPitch) std::memcpy(out, first, rowBytes);
  }
}

CellPosition CellAt(const Layout& layout, int x, int y) {
  return {FloorDiv(x - layout.x, kGlyphWidth * layout.scale) + 1,
          FloorDiv(y - layout.y, kGlyphHeight * layout.scale) + 1};
}

}  // namespace celbox
