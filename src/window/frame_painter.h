// The PC text screen as pixels: a frame of 80 x 25 cells becomes 640 x 400 pixels of 8 x 16
// glyphs in the VGA's colours, with its blink and its text cursor. Only cells that look different
// from the last paint are drawn again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ports/display.h"
#include "window/vga_font.h"

namespace celbox {

inline constexpr int kScreenWidth = kColumns * kGlyphWidth;  // 640
inline constexpr int kScreenHeight = kRows * kGlyphHeight;   // 400

// The sixteen colours as 32-bit ARGB pixels.
extern const std::array<uint32_t, 16> kVgaColours;

// The VGA counts frames at 70 Hz: characters with the blink bit turn on or off every 16 frames
// (about 229 ms), the text cursor every 8 (about 114 ms).
inline constexpr int kVgaFramesPerSecond = 70;
inline constexpr int kTextBlinkFrames = 16;
inline constexpr int kCursorBlinkFrames = 8;

struct BlinkPhase {
  bool text = true;    // blinking characters are shown
  bool cursor = true;  // the text cursor is shown
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

// The phase at `ms` on a monotonic clock.
BlinkPhase BlinkPhaseAt(int64_t ms);
// Milliseconds from `ms` until a phase that changes what `frame` shows turns; -1 when nothing in
// the frame blinks (with iCE colours attribute bit 7 never blinks).
int MsUntilBlinkTurns(const Frame& frame, int64_t ms, bool ice = false);

// The cells of one screen row that a paint drew again, first > last when none.
struct ColumnSpan {
  int first = kColumns + 1;
  int last = 0;
  bool empty() const { return first > last; }
};

class FramePainter {
 public:
  // Paints into `pixels` (kScreenWidth x kScreenHeight, which outlive the painter) where they are
  // given, as the window's shared memory is, else into pixels of its own.
  explicit FramePainter(const VgaFont& font, uint32_t* pixels = nullptr);
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  // Brings the pixels up to `frame` in `phase`; returns whether any pixel changed. With `ice`
  // (iCE colours) attribute bit 7 is a bright background instead of blink, as on a VGA with
  // blinking switched off.
  bool paint(const Frame& frame, BlinkPhase phase, bool ice = false);
  // The cells of each row (index row - 1) that the last paint drew.
  const std::array<ColumnSpan, kRows>& changed() const { return changed_; }
  // Takes a copy of the pixels it was given, which are about to go.
  void keepPixels();
  // The next paint draws every cell.
  void invalidate() { valid_ = false; }

  // kScreenWidth x kScreenHeight pixels, row by row.
  const uint32_t* pixels() const { return pixels_; }
  uint32_t pixel(int x, int y) const { return pixels_[y * kScreenWidth + x]; }

 private:
  // The scan lines the cursor covers in `phase`, first > last when it is not shown.
  struct CursorLines {
    int row = 0, column = 0, first = 1, last = 0;
    friend bool operator==(const CursorLines&, const CursorLines&) = default;
  };
  static CursorLines CursorOf(const Frame& frame, BlinkPhase phase);
  void paintCell(int row, int column, Cell cell, bool textOn, bool ice, const CursorLines& cursor);
  void takeLooks(const Frame& frame);

  const VgaFont& font_;
  // The colours (ARGB) and glyphs the cells are painted with: the VGA's, or the frame's own.
  std::array<uint32_t, 16> colours_ = kVgaColours;
  std::vector<Glyph> glyphs_;
  bool ownGlyphs_ = false;
  std::vector<uint32_t> own_;
  uint32_t* pixels_;
  bool valid_ = false;
  bool shownIce_ = false;
  std::array<ColumnSpan, kRows> changed_{};
  Frame shown_{};
  BlinkPhase shownPhase_{};
  CursorLines shownCursor_{};
};

// Where the screen sits in a window: the largest whole scale that fits (at least 1), centred.
struct Layout {
  int scale = 1;
  int x = 0;
  int y = 0;
  friend bool operator==(const Layout&, const Layout&) = default;
};
Layout LayoutFor(int windowWidth, int windowHeight);

// The 1-based cell under a point of the window; outside the screen it lies beyond 1..80 x 1..25.
struct CellPosition {
  int column;
  int row;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};
CellPosition CellAt(const Layout& layout, int x, int y);

// A rectangle of the painter's pixels (in screen pixels) into 32-bit pixels `to` (whose rows are
// `toPitch` bytes apart) at a whole `scale`, its top left corner at `to`. Each pixel becomes a
// scale x scale square.
struct PixelRect {
  int x, y, w, h;
};
void CopyScaled(const uint32_t* screen, PixelRect from, uint32_t* to, int toPitch, int scale);

}  // namespace celbox
