// What every art reader promises on any bytes: no crash, no hang, a picture whose cells fill its
// width and height within the largest size, or a reason; and, where the format has a writer, a
// picture read survives a save and a read cell for cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "art/art_image.h"
#include "fuzz_support.h"

namespace celbox::fuzzing {

inline const ArtImage* CheckArtRead(const ArtRead& read) {
  Check(read.image.has_value() != !read.error.empty(), "a picture and a reason, or neither");
  Check(!read.tooLarge || !read.image, "too large, yet read");
  if (!read.image) return nullptr;
  const ArtImage& image = *read.image;
  Check(image.width >= 1 && image.width <= kArtMostColumns, "a width out of range");
  Check(image.height >= 0 && image.height <= kArtMostRows, "a height out of range");
  Check(image.cells.size() == static_cast<std::size_t>(image.width) * image.height,
        "cells that do not fill the picture");
  if (image.font) {
    Check(image.font->bitmap.size() ==
              static_cast<std::size_t>(image.font->glyphs) * image.font->height,
          "a font of the wrong size");
  }
  return &image;
}

inline std::string_view Bytes(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace celbox::fuzzing
