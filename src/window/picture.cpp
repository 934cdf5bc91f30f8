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
#include <cstring>
#include <vector>

#include "linux/child_process.h"
#include "linux/unique_fd.h"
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

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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

  // Written beside the picture's place under a name of its own, then put in its place whole.
  std::string temporary = DirectoryOf(path) + "/.celbox-picture-XXXXXX";
  UniqueFd descriptor(mkostemp(temporary.data(), O_CLOEXEC));
  if (!descriptor) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor.get(), 0666 & ~mask);
  std::FILE* out = fdopen(descriptor.get(), "wb");
  if (out == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    descriptor.reset();
    unlink(temporary.c_str());
    return false;
  }
  descriptor.release();  // the stream's now: fclose() closes it
  // Past a file-size limit a write fails as on a full disk, rather than ending the program.
  SignalsIgnored sizeLimit({SIGXFSZ});
  PngFailure failure{};
  bool written = WritePng(out, width, height, lines.data(), failure);
  auto fail = [&](int number) {
    if (written)
      std::snprintf(failure.message, sizeof failure.message, "%s", std::strerror(number));
    written = false;
  };
  if (std::fflush(out) != 0 || fsync(fileno(out)) != 0) fail(errno);
  if (std::fclose(out) != 0) fail(errno);
  if (written && std::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
  if (!written) {
    unlink(temporary.c_str());
    error = "cannot write " + path + ": " + failure.message;
    return false;
  }
  return true;
}

}  // namespace celbox
