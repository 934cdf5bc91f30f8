#include "window/vga_font.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "linux/unique_fd.h"

namespace celbox {

namespace {

constexpr int kPixelsPerEm = 16;
constexpr std::size_t kLargestFont = 16 << 20;  // a font of 256 pixel glyphs is some 70 KB

std::string Missing(const std::string& path) {
  return "cannot read the VGA font " + path + " (Debian package fonts-pc)";
}

// Thrown where the file is not the font it should be.
struct NotTheFont {
  int code = -1;  // the glyph's code, -1 for the file as a whole
};

// The font's bytes, read in TrueType's big-endian order; a read past the end is no font.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  uint32_t u32(std::size_t at) const { return static_cast<uint32_t>(u16(at)) << 16 | u16(at + 2); }
  uint16_t u16(std::size_t at) const {
    check(at, 2);
    return static_cast<uint16_t>(static_cast<uint8_t>(data_[at]) << 8 |
                                 static_cast<uint8_t>(data_[at + 1]));
  }
  int16_t i16(std::size_t at) const { return static_cast<int16_t>(u16(at)); }
  uint8_t u8(std::size_t at) const {
    check(at, 1);
    return static_cast<uint8_t>(data_[at]);
  }
  void check(std::size_t at, std::size_t size) const {
    if (at > data_.size() || size > data_.size() - at) throw NotTheFont{};
  }

 private:
  std::string_view data_;
};

// The offset of the table `tag`.
std::size_t Table(const Bytes& font, std::string_view tag) {
  const uint16_t tables = font.u16(4);
  for (uint16_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + static_cast<std::size_t>(i) * 16;
    font.check(record, 16);
    bool match = true;
    for (std::size_t c = 0; c < 4; ++c) match = match && font.u8(record + c) == tag[c];
    if (match) return font.u32(record + 8);
  }
  throw NotTheFont{};
}

// The glyph of a character by the cmap's Unicode subtable of format 4; 0 where it has none.
class CharacterMap {
 public:
  CharacterMap(const Bytes& font, std::size_t cmap) : font_(font) {
    const uint16_t subtables = font.u16(cmap + 2);
    for (uint16_t i = 0; i < subtables && at_ == 0; ++i) {
      const std::size_t record = cmap + 4 + static_cast<std::size_t>(i) * 8;
      const uint16_t platform = font.u16(record), encoding = font.u16(record + 2);
      const std::size_t at = cmap + font.u32(record + 4);
      if ((platform == 0 || (platform == 3 && encoding == 1)) && font.u16(at) == 4) at_ = at;
    }
    if (at_ == 0) throw NotTheFont{};
    segments_ = font.u16(at_ + 6) / 2;
  }
  uint16_t glyph(char32_t character) const {
    if (character > 0xFFFF) return 0;
    const std::size_t ends = at_ + 14, starts = ends + segments_ * 2 + 2;
    const std::size_t deltas = starts + segments_ * 2, ranges = deltas + segments_ * 2;
    for (std::size_t s = 0; s < segments_; ++s) {
      if (character > font_.u16(ends + s * 2)) continue;
      const uint16_t start = font_.u16(starts + s * 2);
      if (character < start) return 0;
      const uint16_t range = font_.u16(ranges + s * 2);
      uint16_t glyph = static_cast<uint16_t>(character);
      if (range != 0) {
        glyph = font_.u16(ranges + s * 2 + range + (character - start) * 2);
        if (glyph == 0) return 0;
      }
      return static_cast<uint16_t>(glyph + font_.u16(deltas + s * 2));
    }
    return 0;
  }

 private:
  const Bytes& font_;
  std::size_t at_ = 0;
  std::size_t segments_ = 0;
};

struct Point {
  int x, y;
};

// The contours of a simple glyph, in font units. A pixel font's outlines are polygons: a curve
// (a point off the outline) is no such font.
std::vector<std::vector<Point>> Contours(const Bytes& font, std::size_t glyph, int code) {
  const int16_t count = font.i16(glyph);
  if (count < 0) throw NotTheFont{code};  // made of other glyphs
  std::vector<std::size_t> ends;
  for (int16_t c = 0; c < count; ++c) {
    ends.push_back(static_cast<std::size_t>(font.u16(glyph + 10 + c * 2)) + 1);
    if (ends.size() > 1 && ends.back() <= ends[ends.size() - 2]) throw NotTheFont{code};
  }
  const std::size_t points = ends.empty() ? 0 : ends.back();
  std::size_t at = glyph + 10 + static_cast<std::size_t>(count) * 2;
  at += 2 + font.u16(at);  // the hinting instructions
  std::vector<uint8_t> flags;
  while (flags.size() < points) {
    const uint8_t flag = font.u8(at++);
    if (!(flag & 1)) throw NotTheFont{code};
    flags.push_back(flag);
    if (flag & 8) {
      for (uint8_t repeat = font.u8(at++); repeat > 0 && flags.size() < points; --repeat) {
        flags.push_back(flag);
      }
    }
  }
  std::vector<Point> all(points);
  auto coordinates = [&](int Point::*axis, uint8_t shortBit, uint8_t sameBit) {
    int value = 0;
    for (std::size_t p = 0; p < points; ++p) {
      if (flags[p] & shortBit) {
        const int step = font.u8(at++);
        value += (flags[p] & sameBit) ? step : -step;
      } else if (!(flags[p] & sameBit)) {
        value += font.i16(at);
        at += 2;
      }
      all[p].*axis = value;
    }
  };
  coordinates(&Point::x, 2, 16);
  coordinates(&Point::y, 4, 32);
  std::vector<std::vector<Point>> contours;
  std::size_t first = 0;
  for (std::size_t end : ends) {
    contours.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(first),
                          all.begin() + static_cast<std::ptrdiff_t>(end));
    first = end;
  }
  return contours;
}

// The glyph's pixels: those whose centres the outline winds around (the non-zero rule), with the
// baseline `baseline` pixels below the cell's top, `unit` font units to the pixel.
Glyph Rasterise(const std::vector<std::vector<Point>>& contours, int baseline, double unit) {
  // Each edge crossing a row's line through the pixels' centres winds around the pixels of the
  // row to its left: kept as a difference of the winding from one pixel to the next.
  std::array<std::array<int, kGlyphWidth + 1>, kGlyphHeight> steps{};
  for (const std::vector<Point>& contour : contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const Point& a = contour[i];
      const Point& b = contour[(i + 1) % contour.size()];
      if (a.y == b.y) continue;
      // The rows whose centre line y = (baseline - row - 0.5) * unit has low <= y < high.
      const double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
      const int first = std::max(0, static_cast<int>(std::floor(baseline - 0.5 - high / unit)) + 1);
      const int last =
          std::min(kGlyphHeight - 1, static_cast<int>(std::floor(baseline - 0.5 - low / unit)));
      for (int row = first; row <= last; ++row) {
        const double y = (baseline - row - 0.5) * unit;
        if (y < low || y >= high) continue;
        const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        // The pixels whose centres lie left of the crossing.
        const int left = std::clamp(static_cast<int>(std::ceil(x / unit - 0.5)), 0, kGlyphWidth);
        const int direction = b.y > a.y ? 1 : -1;
        steps[row][0] += direction;
        steps[row][left] -= direction;
      }
    }
  }
  Glyph glyph{};
  for (int row = 0; row < kGlyphHeight; ++row) {
    int winding = 0;
    for (int column = 0; column < kGlyphWidth; ++column) {
      winding += steps[row][column];
      if (winding != 0) glyph[row] |= static_cast<uint8_t>(0x80 >> column);
    }
  }
  return glyph;
}

}  // namespace

std::optional<VgaFont> VgaFont::Load(const std::string& path, std::string& error) {
  std::string data;
  {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status{};
    if (!fd || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
      error = Missing(path);
      return std::nullopt;
    }
    if (static_cast<std::size_t>(status.st_size) > kLargestFont) {
      error = path + " is not the 8 x 16 VGA font";
      return std::nullopt;
    }
    data.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t got = read(fd.get(), data.data() + done, data.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        error = Missing(path);
        return std::nullopt;
      }
      done += static_cast<std::size_t>(got);
    }
  }
  const Bytes font(data);
  VgaFont vga;
  int code = 0;
  try {
    const std::size_t head = Table(font, "head"), hhea = Table(font, "hhea");
    const std::size_t hmtx = Table(font, "hmtx"), loca = Table(font, "loca");
    const std::size_t glyf = Table(font, "glyf"), maxp = Table(font, "maxp");
    const CharacterMap characters(font, Table(font, "cmap"));
    const int unitsPerEm = font.u16(head + 18);
    const bool longOffsets = font.i16(head + 50) != 0;
    const uint16_t glyphs = font.u16(maxp + 4), metrics = font.u16(hhea + 34);
    // Whole pixels only: the font's grid is the pixel grid at 16 pixels to the em.
    if (unitsPerEm % kPixelsPerEm != 0 || metrics == 0) throw NotTheFont{};
    const int unit = unitsPerEm / kPixelsPerEm;
    const int ascender = font.i16(hhea + 4);
    const int baseline = (ascender + unit - 1) / unit;
    // 0 and 255 (a no-break space) stay blank.
    for (code = 1; code < 255; ++code) {
      const uint16_t index = characters.glyph(Cp437ToUnicode(static_cast<uint8_t>(code)));
      if (index == 0 || index >= glyphs) {
        error = path + " lacks the glyph of code " + std::to_string(code);
        return std::nullopt;
      }
      const std::size_t advance = hmtx + std::min<std::size_t>(index, metrics - 1u) * 4;
      const std::size_t from = longOffsets ? font.u32(loca + index * 4u)
                                           : font.u16(loca + index * 2u) * 2u;
      const std::size_t to = longOffsets ? font.u32(loca + index * 4u + 4)
                                         : font.u16(loca + index * 2u + 2) * 2u;
      if (font.u16(advance) != kGlyphWidth * unit) throw NotTheFont{code};
      if (to <= from) continue;  // no outline: a blank glyph
      const std::size_t at = glyf + from;
      font.check(at, to - from);
      // Every glyph lies inside its 8 x 16 cell, so that line pieces join their neighbours.
      if (font.i16(at + 2) < 0 || font.i16(at + 6) > kGlyphWidth * unit ||
          font.i16(at + 4) < (baseline - kGlyphHeight) * unit || font.i16(at + 8) > baseline * unit) {
        throw NotTheFont{code};
      }
      vga.glyphs_[code] = Rasterise(Contours(font, at, code), baseline, unit);
    }
  } catch (const NotTheFont& fault) {
    error = path + " is not the 8 x 16 VGA font" +
            (fault.code >= 0 ? " (code " + std::to_string(fault.code) + ")" : "");
    return std::nullopt;
  }
  return vga;
}

}  // namespace celbox
