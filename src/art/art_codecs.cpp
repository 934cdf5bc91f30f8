#include "art/art_codecs.h"

#include <algorithm>
#include <cstdio>

#include "art/artworx.h"
#include "art/avatar.h"
#include "art/binary_text.h"
#include "art/formats.h"
#include "art/icedraw.h"
#include "art/pcboard.h"
#include "art/tundra.h"
#include "art/xbin.h"

namespace celbox {

namespace {

// The whole file, then the picture: these formats keep what tells how to read them (a width,
// a palette, a font) at either end.
template <ArtKind kind>
class WholeFileDecoder final : public DrawingDecoder {
 public:
  explicit WholeFileDecoder(const FileGlance& file) { bytes_.reserve(file.size); }
  Progress feed(std::string_view bytes) override {
    bytes_.append(bytes);
    return Progress::More;
  }
  Drawing finish() override {
    ArtRead read = ReadArt(kind, bytes_);
    if (!read.image) {
      // Too large is refused as any file too large is, with the notice that says so.
      throw DrawingRefused(std::string(ArtKindName(kind)) + " file: " + read.error,
                           read.tooLarge ? failures::kDrawingTooLarge : failures::kNotADrawing);
    }
    notices_ = std::move(read.notices);
    return DrawingOf(std::move(*read.image));
  }
  std::vector<std::string> notices() const override { return notices_; }

 private:
  std::string bytes_;
  std::vector<std::string> notices_;
};

std::string SauceDate(CalendarDate today) {
  char date[40];
  std::snprintf(date, sizeof date, "%04d%02d%02d", std::clamp(today.year, 0, 9999),
                std::clamp(today.month, 1, 12), std::clamp(today.day, 1, 31));
  return date;
}

}  // namespace

bool IsXBinName(std::string_view name) {
  return HasArtExtension(name, ".XB");
}

bool IsBinName(std::string_view name) {
  return HasArtExtension(name, ".BIN");
}

bool IsArtworxName(std::string_view name) {
  return HasArtExtension(name, ".ADF");
}

bool IsIceDrawName(std::string_view name) {
  return HasArtExtension(name, ".IDF");
}

bool IsTundraName(std::string_view name) {
  return HasArtExtension(name, ".TND");
}

bool IsPcBoardName(std::string_view name) {
  return HasArtExtension(name, ".PCB");
}

bool IsAvatarName(std::string_view name) {
  return HasArtExtension(name, ".AVT");
}

template <ArtKind kind>
bool SelectsArt(const FileGlance& file) {
  return ArtKindOf(file.name, file.head, file.size, ParseSauce(file.tail)) == kind;
}

template <ArtKind kind>
std::unique_ptr<DrawingDecoder> ArtDecoder(const FileGlance& file) {
  return std::make_unique<WholeFileDecoder<kind>>(file);
}

#define CELBOX_ART_KIND(kind)                             \
  template bool SelectsArt<kind>(const FileGlance& file); \
  template std::unique_ptr<DrawingDecoder> ArtDecoder<kind>(const FileGlance& file);
CELBOX_ART_KIND(ArtKind::kXBin)
CELBOX_ART_KIND(ArtKind::kBin)
CELBOX_ART_KIND(ArtKind::kArtworx)
CELBOX_ART_KIND(ArtKind::kIceDraw)
CELBOX_ART_KIND(ArtKind::kTundra)
CELBOX_ART_KIND(ArtKind::kPcBoard)
CELBOX_ART_KIND(ArtKind::kAvatar)
#undef CELBOX_ART_KIND

ArtImage ImageOf(const Drawing& drawing) {
  ArtImage image;
  image.width = drawing.columns();
  image.growTo(drawing.rows());
  for (int row = 1; row <= drawing.rows(); ++row) {
    std::span<const Cell> cells = drawing.row(row);
    std::copy(cells.begin(), cells.end(), &image.at(row - 1, 0));
  }
  image.ice = drawing.properties.ice;
  image.palette = drawing.properties.palette;
  image.font = drawing.properties.font;
  image.sauce = drawing.properties.sauce;
  return image;
}

Drawing DrawingOf(ArtImage image) {
  // At least the size of a new drawing, as every file gives.
  Drawing drawing(std::max(image.width, Drawing::kNewColumns),
                  std::max(image.height, Drawing::kNewRows));
  for (int row = 0; row < image.height; ++row) {
    std::span<Cell> cells = drawing.rowForWriting(row + 1);
    std::copy(&image.at(row, 0), &image.at(row, 0) + image.width, cells.begin());
  }
  drawing.properties.ice = image.ice;
  drawing.properties.sauce = std::move(image.sauce);
  drawing.properties.palette = image.palette;
  drawing.properties.font = std::move(image.font);
  return drawing;
}

std::string EncodeXBinDrawing(const Drawing& drawing, const EncodeContext& context) {
  return WriteXBin(ImageOf(drawing), SauceDate(context.today));
}

std::string EncodeBinDrawing(const Drawing& drawing, const EncodeContext& context) {
  bool widened = false;
  std::string error;
  std::string file = WriteBin(ImageOf(drawing), SauceDate(context.today), widened, error);
  if (!error.empty()) throw DrawingRefused(error, failures::kTooLargeForFormat);
  return file;
}

namespace {

// A writer that refuses a picture its format cannot hold, before anything is written.
std::string Refusing(std::string (*write)(const ArtImage&, std::string_view, std::string&),
                     const Drawing& drawing, const EncodeContext& context) {
  std::string error;
  std::string file = write(ImageOf(drawing), SauceDate(context.today), error);
  if (!error.empty()) throw DrawingRefused(error, failures::kTooLargeForFormat);
  return file;
}

}  // namespace

std::string EncodeArtworxDrawing(const Drawing& drawing, const EncodeContext& context) {
  return Refusing(WriteArtworx, drawing, context);
}

std::string EncodeIceDrawDrawing(const Drawing& drawing, const EncodeContext& context) {
  return Refusing(WriteIceDraw, drawing, context);
}

std::string EncodeTundraDrawing(const Drawing& drawing, const EncodeContext& context) {
  return Refusing(WriteTundra, drawing, context);
}

std::string EncodePcBoardDrawing(const Drawing& drawing, const EncodeContext& context) {
  return Refusing(WritePcBoard, drawing, context);
}

std::string EncodeAvatarDrawing(const Drawing& drawing, const EncodeContext& context) {
  return Refusing(WriteAvatar, drawing, context);
}

bool BinWidened(const Drawing& drawing) {
  return drawing.columns() % 2 != 0;
}

}  // namespace celbox
