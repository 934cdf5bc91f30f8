// The sixteen colours of the PC text screen as the VGA shows them, and their order beside ANSI's.
#pragma once

#include <array>
#include <cstdint>

namespace celbox {

// 0xRRGGBB by PC colour number.
inline constexpr std::array<uint32_t, 16> kVgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// PC colour order is black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps blue and
// red, cyan and brown. The table is its own inverse: PC to ANSI and ANSI to PC.
inline constexpr std::array<int, 8> kPcAnsiSwap = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace celbox
