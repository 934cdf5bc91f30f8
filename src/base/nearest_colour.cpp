#include "base/nearest_colour.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/pc_colours.h"

namespace celbox {

namespace {

struct Lab {
  double l, a, b;
};

double Linear(uint32_t channel) {
  double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabCurve(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

Lab ToLab(uint32_t rgb) {
  double r = Linear(rgb >> 16 & 0xFF), g = Linear(rgb >> 8 & 0xFF), b = Linear(rgb & 0xFF);
  // sRGB to XYZ, relative to the D65 white point.
  double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

const std::array<Lab, 16>& PcLab() {
  static const std::array<Lab, 16> lab = [] {
    std::array<Lab, 16> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = ToLab(kVgaRgb[i]);
    return table;
  }();
  return lab;
}

// The xterm palette beyond its first sixteen: a 6 x 6 x 6 cube, then 24 greys.
uint32_t PaletteRgb(int index) {
  if (index >= 232) {
    uint32_t grey = 8 + 10 * static_cast<uint32_t>(index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  constexpr std::array<uint32_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
  int cube = index - 16;
  return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
}

}  // namespace

int NearestPcColour(uint32_t rgb, int among) {
  Lab target = ToLab(rgb & 0xFFFFFF);
  int best = 0;
  double bestDistance = 0;
  for (int i = 0; i < std::clamp(among, 1, 16); ++i) {
    const Lab& pc = PcLab()[static_cast<std::size_t>(i)];
    double dl = pc.l - target.l, da = pc.a - target.a, db = pc.b - target.b;
    double distance = dl * dl + da * da + db * db;
    if (i == 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

int PaletteColourToPc(int index) {
  if (index < 0 || index > 255) return 7;
  if (index < 16) return kPcAnsiSwap[static_cast<std::size_t>(index & 7)] + (index & 8);
  static const std::array<int, 256> table = [] {
    std::array<int, 256> pc{};
    for (int i = 16; i < 256; ++i) pc[static_cast<std::size_t>(i)] = NearestPcColour(PaletteRgb(i));
    return pc;
  }();
  return table[static_cast<std::size_t>(index)];
}

}  // namespace celbox
