#include "window/vga_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "base/cp437.h"

namespace celbox {

namespace {

constexpr int kPixelsPerEm = 16;  // 1,600 units per em: 100 units to the pixel, no rounding

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

std::string Missing(const std::string& path) {
  return "cannot read the VGA font " + path + " (Debian package fonts-pc)";
}

}  // namespace

std::optional<VgaFont> VgaFont::Load(const std::string& path, std::string& error) {
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) {
    error = "cannot start FreeType to read the VGA font";
    return std::nullopt;
  }
  std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);
  FT_Face rawFace = nullptr;
  if (FT_New_Face(library.get(), path.c_str(), 0, &rawFace) != 0) {
    error = Missing(path);
    return std::nullopt;
  }
  std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
  if (FT_Set_Pixel_Sizes(face.get(), 0, kPixelsPerEm) != 0) {
    error = path + " is not the 8 x 16 VGA font";
    return std::nullopt;
  }
  const int baseline = static_cast<int>(face->size->metrics.ascender >> 6);

  VgaFont font;
  // 0 and 255 (a no-break space) stay blank.
  for (int code = 1; code < 255; ++code) {
    char32_t character = Cp437ToUnicode(static_cast<uint8_t>(code));
    FT_UInt index = FT_Get_Char_Index(face.get(), character);
    // The outlines lie on the pixel grid at this size: hinting would move nothing, and takes
    // two thirds of the time.
    constexpr FT_Int32 kLoad = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING;
    if (index == 0 || FT_Load_Glyph(face.get(), index, kLoad) != 0) {
      error = path + " lacks the glyph of code " + std::to_string(code);
      return std::nullopt;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = slot->bitmap_left;
    const int top = baseline - slot->bitmap_top;
    // Every glyph lies inside its 8 x 16 cell, so that line pieces join their neighbours.
    if (slot->advance.x >> 6 != kGlyphWidth || left < 0 ||
        left + static_cast<int>(bitmap.width) > kGlyphWidth || top < 0 ||
        top + static_cast<int>(bitmap.rows) > kGlyphHeight ||
        bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      error = path + " is not the 8 x 16 VGA font (code " + std::to_string(code) + ")";
      return std::nullopt;
    }
    Glyph& glyph = font.glyphs_[code];
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      // At most eight pixels wide from `left` on: the row's first byte holds them all.
      const unsigned char first = bitmap.buffer[static_cast<int>(row) * bitmap.pitch];
      glyph[top + row] = static_cast<uint8_t>(first >> left);
    }
  }
  return font;
}

}  // namespace celbox
