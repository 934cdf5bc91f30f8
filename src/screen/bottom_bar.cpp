#include "screen/bottom_bar.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "screen/layout.h"
#include "screen/page_scroll.h"

namespace celbox {

namespace {

constexpr std::string_view kBanner = "CelBox  -  draw with the mouse, F1 for help";
constexpr int kBannerRow = 13;
constexpr int kPaletteColor = 14, kLabelColor = 9, kBannerColor = 15;
constexpr int kCellsPerPaletteRow = 63;
constexpr int kLastDrawingRow = kDrawingRows;
constexpr int kLastPaletteColumn = 64;
// The lowest pointer position above the labels: row 21.
constexpr int kPushBackY = 160;
// Row 23 in pixels, the lowest row the pointer reaches while drawing, and column 80.
constexpr int kDrawingMaxY = 176, kDrawingMaxX = 632;

// Control codes would act instead of showing (bell, tab, newline, cursor moves), so the palette
// offers a blank in their place.
std::string PaletteCell(int code) {
  // A blank still fills one column, so the codes after it keep their places.
  bool acts = (code >= 7 && code <= 13) || (code >= 28 && code <= 31);
  return OneChar(acts ? ' ' : code);
}

void WriteBanner(Program& p) {
  p.console.SetColor(kBannerColor);
  // The 43 characters start at column (80 - 43) / 2 + 1 = 19.
  p.console.SetCursor(kBannerRow, static_cast<int>(kColumns - kBanner.size()) / 2 + 1);
  p.console.WriteText(kBanner);
}

}  // namespace

void DrawBottomBar(Program& p) {
  if (!p.bannerShown) {
    WriteBanner(p);
    p.bannerShown = true;
  }
  const int paletteStart = p.lowHalfPalette ? 1 : 128;

  p.console.SetColor(kPaletteColor);
  p.console.SetCursor(layout::kPaletteTopRow, 1);
  for (int code = paletteStart; code < paletteStart + kCellsPerPaletteRow; ++code) {
    p.console.WriteText(PaletteCell(code));
  }
  p.console.SetColor(kLabelColor);
  p.console.WriteLine("  <\xC4 Choose Char");
  p.console.SetCursor(layout::kPaletteBottomRow, 66);
  p.console.WriteText("F1help F2ascii");
  p.console.SetCursor(layout::kStatusRow, 1);
  p.console.WriteText("MOUSE: L=draw R=erase");
  p.console.TabTo(49);  // also wipes the status line
  p.console.WriteText("F5file F9refresh F10cls ESC=exit");

  p.console.SetColor(kPaletteColor);
  p.console.SetCursor(layout::kPaletteBottomRow, 1);
  for (int code = paletteStart + kCellsPerPaletteRow; code <= paletteStart + 126; ++code) {
    p.console.WriteText(PaletteCell(code));
  }
  p.console.WriteLine("");
  ShowPagePosition(p);
  p.console.SetCursor(layout::kStatusRow, 30);

  if (p.currentColor == 0) p.currentColor = 15;
  p.console.SetColor(p.currentColor);
}

void LimitPointerToDrawing(Program& p) {
  p.mouse.SetPointerLimits(0, 0, kDrawingMaxX, kDrawingMaxY);
}

bool PushPointerOffLabels(Program& p, int column, int row) {
  if (row <= kLastDrawingRow || column <= kLastPaletteColumn) return false;
  p.mouse.SetPointer(p.pointerPixelX, kPushBackY);
  return true;
}

void ToggleHalf(Program& p) {
  p.lowHalfPalette = !p.lowHalfPalette;
  DrawBottomBar(p);
}

void RefreshDrawing(Program& p) {
  p.console.SetColor(15);
  for (int row = 1; row <= kDrawingRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const int code = p.console.ReadChar(row, column);
      // Writing moves the cursor, so each cell sets its own position.
      p.console.SetCursor(row, column);
      p.console.WriteLine(OneChar(code));
    }
  }
  DrawBottomBar(p);
}

void ClearDrawing(Program& p) {
  StartNewDrawingProperties(p);
  p.drawing.fill(Cell{' ', p.console.attribute()});  // every row, the size kept
  p.console.ClearScreen();
  DrawBottomBar(p);
}

}  // namespace celbox
