// The colours of other screens (the 256 of an xterm palette, any 24-bit colour) as the nearest of
// the PC's sixteen, for pictures made on screens with more.
#pragma once

#include <cstdint>

namespace celbox {

// The PC colour 0..15 that looks nearest to 0xRRGGBB: the least CIE76 distance (Euclid in CIELAB,
// from sRGB under the D65 white), which follows the eye where a distance in RGB does not: dark
// blues and greys go to where they look, not to the colour with the nearest numbers.
// `among` the first colours only: 8 for a background that bit 7 would make blink.
int NearestPcColour(uint32_t rgb, int among = 16);

// Colour `index` 0..255 of the xterm palette as a PC colour: the sixteen ANSI colours are the PC's
// own, the colour cube and the grey ramp go to the nearest.
int PaletteColourToPc(int index);

}  // namespace celbox
