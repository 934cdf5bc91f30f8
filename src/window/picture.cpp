#include "window/picture.h"

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "linux/file_failures.h"
#include "linux/path_walk.h"
#include "linux/safe_save.h"
#include "window/frame_painter.h"

namespace celbox {

namespace {

// libpng reports its errors by a long jump: the function it jumps within holds nothing that
// needs a destructor, and the message goes to a buffer of its own.
struct PngFailure {
  std::jmp_buf jump;
  char message[200];
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

extern "C" void OnPngWarning(png_structp, png_const_charp) {}

// Fills the packed pixels (two a byte, zeroed) of picture row `y`.
using PixelRow = std::function<void(int y, png_byte* line)>;
// The sixteen colours (ARGB) the pixels are painted in, by colour number.
using Colours = std::array<uint32_t, 16>;

Colours ColoursOf(const std::optional<std::array<uint32_t, 16>>& palette) {
  Colours colours = kVgaColours;
  if (palette) {
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000 | (*palette)[i];
  }
  return colours;
}

// Writes 4-bit palette rows, made a row at a time into `line` (room for one); false with the
// reason in `failure`.
bool WritePng(std::FILE* out, int width, int height, const PixelRow& rowAt, png_byte* line,
              std::size_t stride, const Colours& colours, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (setjmp(failure.jump) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (info == nullptr) png_error(png, "out of memory");
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {static_cast<png_byte>(colours[i] >> 16), static_cast<png_byte>(colours[i] >> 8),
                  static_cast<png_byte>(colours[i])};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    std::memset(line, 0, stride);
    rowAt(y, line);
    png_write_row(png, line);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// A pixel's colour number (the first, where a palette has a colour twice).
int ColourIndex(uint32_t pixel, const Colours& colours) {
  const auto* at = std::find(colours.begin(), colours.end(), pixel);
  return at == colours.end() ? 0 : static_cast<int>(at - colours.begin());
}

// Writes the picture, `width` x `height` pixels made a row at a time by `rowAt`, to `path`.
bool SavePicture(int width, int height, const PixelRow& rowAt, const Colours& colours,
                 const std::string& path, std::string& error);

}  // namespace

bool WritePicture(const VgaFont& font, const Frame& frame, const PictureOptions& options,
                  const std::string& path, std::string& error) {
  FramePainter painter(font);
  painter.paint(frame, BlinkPhase{true, true}, options.ice);
  const Colours colours = ColoursOf(frame.palette);
  const int rows = std::clamp(options.rows, 1, kRows);
  const int scale = std::clamp(options.scale, 1, kLargestPictureScale);
  const int width = kScreenWidth * scale;
  const int height = rows * kGlyphHeight * scale;
  return SavePicture(
      width, height,
      [&](int y, png_byte* line) {
        for (int x = 0; x < width; ++x) {
          const int index = ColourIndex(painter.pixel(x / scale, y / scale), colours);
          line[x / 2] |= static_cast<png_byte>(x % 2 == 0 ? index << 4 : index);
        }
      },
      colours, path, error);
}

bool WriteCellsPicture(const VgaFont& font, int columns, int rows,
                       const std::function<Cell(int row, int column)>& cellAt,
                       const PictureOptions& options, const std::string& path,
                       std::string& error) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const int scale = std::clamp(options.scale, 1, kLargestPictureScale);
  const int width = columns * kGlyphWidth * scale;
  const int height = rows * kGlyphHeight * scale;
  // The cells a screen at a time, painted as the window paints a screen; the colours of one band
  // of screens' rows kept while its pixel rows are written.
  const int bandWidth = columns * kGlyphWidth;
  std::vector<uint8_t> band(static_cast<std::size_t>(bandWidth) * kScreenHeight);
  int bandShown = -1;
  FramePainter painter(font);
  const Colours colours = ColoursOf(options.palette);
  auto paintBand = [&](int bandRow) {
    for (int firstColumn = 1; firstColumn <= columns; firstColumn += kColumns) {
      Frame frame;
      frame.cursorShown = false;
      frame.ice = options.ice;
      frame.palette = options.palette;
      frame.font = options.font;
      for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
          const int r = bandRow * kRows + row + 1, c = firstColumn + column;
          frame.cells[row][column] = r <= rows && c <= columns ? cellAt(r, c) : Cell{};
        }
      }
      painter.paint(frame, BlinkPhase{true, true}, options.ice);
      const int across = std::min(kColumns, columns - firstColumn + 1) * kGlyphWidth;
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < across; ++x) {
          band[static_cast<std::size_t>(y) * bandWidth + (firstColumn - 1) * kGlyphWidth + x] =
              static_cast<uint8_t>(ColourIndex(painter.pixel(x, y), colours));
        }
      }
    }
    bandShown = bandRow;
  };
  return SavePicture(
      width, height,
      [&](int y, png_byte* line) {
        const int pixelRow = y / scale;
        if (pixelRow / kScreenHeight != bandShown) paintBand(pixelRow / kScreenHeight);
        const uint8_t* from = band.data() + static_cast<std::size_t>(pixelRow % kScreenHeight) *
                                                bandWidth;
        for (int x = 0; x < width; ++x) {
          const int index = from[x / scale];
          line[x / 2] |= static_cast<png_byte>(x % 2 == 0 ? index << 4 : index);
        }
      },
      colours, path, error);
}

namespace {

bool SavePicture(int width, int height, const PixelRow& rowAt, const Colours& colours,
                 const std::string& path, std::string& error) {
  const std::size_t stride = static_cast<std::size_t>(width + 1) / 2;  // two pixels a byte
  std::vector<png_byte> line(stride);
  // Made in memory, then saved as a drawing is: through the same walk and link rule, and put in
  // place whole, over a regular file only.
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&bytes, &size);
  if (out == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  PngFailure failure{};
  bool written = WritePng(out, width, height, rowAt, line.data(), stride, colours, failure);
  if (std::fclose(out) != 0 && written) {
    std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(errno));
    written = false;
  }
  std::string png(bytes != nullptr ? bytes : "", bytes != nullptr ? size : 0);
  std::free(bytes);
  if (!written) {
    error = "cannot write " + path + ": " + failure.message;
    return false;
  }
  try {
    WalkedPath at = WalkPath(path.starts_with('/') ? "/" : ".", LinuxSteps(path));
    struct stat st;
    if (fstatat(at.dir(), at.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(st.st_mode)) {
      error = "cannot write " + path + ": it is there and is not a regular file, which alone is " +
              "replaced";
      return false;
    }
    std::unique_ptr<FileStream> file = OpenReplacing(std::move(at), true);
    file->write(png);
    file->close();
  } catch (const Failure& failure) {
    error = "cannot write " + path + ": " + LinuxFailureText(failure.number());
    return false;
  }
  return true;
}

}  // namespace

}  // namespace celbox
