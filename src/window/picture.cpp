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

// Writes 4-bit palette rows; false with the reason in `failure`.
bool WritePng(std::FILE* out, int width, int height, png_bytep* rows, PngFailure& failure) {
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
    palette[i] = {static_cast<png_byte>(kVgaColours[i] >> 16),
                  static_cast<png_byte>(kVgaColours[i] >> 8),
                  static_cast<png_byte>(kVgaColours[i])};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

int ColourIndex(uint32_t pixel) {
  const auto* at = std::find(kVgaColours.begin(), kVgaColours.end(), pixel);
  return at == kVgaColours.end() ? 0 : static_cast<int>(at - kVgaColours.begin());
}

}  // namespace

bool WritePicture(const VgaFont& font, const Frame& frame, const PictureOptions& options,
                  const std::string& path, std::string& error) {
  FramePainter painter(font);
  painter.paint(frame, BlinkPhase{true, true}, options.ice);
  const int rows = std::clamp(options.rows, 1, kRows);
  const int scale = std::clamp(options.scale, 1, kLargestPictureScale);
  const int width = kScreenWidth * scale;
  const int height = rows * kGlyphHeight * scale;
  const std::size_t stride = static_cast<std::size_t>(width + 1) / 2;  // two pixels a byte

  // One packed row for each row of the screen's pixels; the scale repeats it.
  std::vector<png_byte> packed(stride * rows * kGlyphHeight, 0);
  for (int y = 0; y < rows * kGlyphHeight; ++y) {
    png_byte* line = packed.data() + stride * y;
    for (int x = 0; x < width; ++x) {
      int index = ColourIndex(painter.pixel(x / scale, y));
      line[x / 2] |= static_cast<png_byte>(x % 2 == 0 ? index << 4 : index);
    }
  }
  std::vector<png_bytep> lines(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) lines[y] = packed.data() + stride * (y / scale);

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
  bool written = WritePng(out, width, height, lines.data(), failure);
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

}  // namespace celbox
