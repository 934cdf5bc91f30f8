// The VGA font the window draws with, loaded once for every test that looks at pixels.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "window/vga_font.h"

namespace celbox::testing {

inline const VgaFont& TestFont() {
  static const VgaFont font = [] {
    std::string error;
    std::optional<VgaFont> loaded = VgaFont::Load(VgaFont::kDefaultPath, error);
    if (!loaded) ADD_FAILURE() << error;
    return loaded.value_or(VgaFont{});
  }();
  return font;
}

}  // namespace celbox::testing
