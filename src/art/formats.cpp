// The table of drawing formats, and the one reading of a file through it.
#include "art/formats.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "art/ansi.h"
#include "art/art_codecs.h"
#include "art/text_format.h"
#include "base/failure.h"

namespace celbox {

namespace {

bool AnyFile(const FileGlance&) {
  return true;
}

bool LinuxTextSelected(const FileGlance& file) {
  return FirstLineEndIsLf(file.head);
}

// In the order in which their bytes are tried: a format whose bytes say more comes first. The
// art formats come before ANSI art, whose SAUCE record any of them may carry.
constexpr std::array kFormats = {
    DrawingFormat{"XBin", ".XB", true, IsXBinName, SelectsArt<ArtKind::kXBin>,
                  ArtDecoder<ArtKind::kXBin>, EncodeXBinDrawing, ShowAnsi},
    DrawingFormat{"BIN", ".BIN", true, IsBinName, SelectsArt<ArtKind::kBin>,
                  ArtDecoder<ArtKind::kBin>, EncodeBinDrawing, ShowAnsi},
    DrawingFormat{"ArtWorx ADF", ".ADF", true, IsArtworxName, SelectsArt<ArtKind::kArtworx>,
                  ArtDecoder<ArtKind::kArtworx>, EncodeArtworxDrawing, ShowAnsi},
    DrawingFormat{"iCE Draw IDF", ".IDF", true, IsIceDrawName, SelectsArt<ArtKind::kIceDraw>,
                  ArtDecoder<ArtKind::kIceDraw>, EncodeIceDrawDrawing, ShowAnsi},
    DrawingFormat{"TundraDraw", ".TND", true, IsTundraName, SelectsArt<ArtKind::kTundra>,
                  ArtDecoder<ArtKind::kTundra>, EncodeTundraDrawing, ShowAnsi},
    DrawingFormat{"PCBoard", ".PCB", true, IsPcBoardName, SelectsArt<ArtKind::kPcBoard>,
                  ArtDecoder<ArtKind::kPcBoard>, EncodePcBoardDrawing, ShowAnsi},
    DrawingFormat{"Avatar", ".AVT", true, IsAvatarName, SelectsArt<ArtKind::kAvatar>,
                  ArtDecoder<ArtKind::kAvatar>, EncodeAvatarDrawing, ShowAnsi},
    DrawingFormat{"ANSI art", ".ANS", true, IsAnsiName, SelectsAnsi, AnsiFileDecoder, EncodeAnsi,
                  ShowAnsi},
    DrawingFormat{"Linux text", ".TXT", false, nullptr, LinuxTextSelected, TextDecoder,
                  EncodeLinuxText, ShowText},
    DrawingFormat{"drawing file", ".CBX", false, nullptr, AnyFile, TextDecoder, EncodeDrawingFile,
                  ShowText},
};
const DrawingFormat& kDrawingFile = kFormats.back();

// Large reads: a file of any size is read in few calls, in memory that does not grow with it.
constexpr std::size_t kReadSize = 256 * 1024;

// Fills `buffer` from `offset` on as far as the file goes; the bytes read.
std::size_t ReadAt(FileStream& in, uint64_t offset, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    std::size_t n = in.readAt(offset + got, buffer + got, size - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// By the bytes first: an art format's signature outranks a name (an XBin named .ANS is an
// XBin); then the names; then the bytes again, in the table's order.
const DrawingFormat& Select(const FileGlance& file) {
  const ArtKind art = ArtKindOf(file.name, file.head, file.size, ParseSauce(file.tail));
  for (const DrawingFormat& format : kFormats) {
    if (art != ArtKind::kNone && format.selectedBy(file)) return format;
  }
  for (const DrawingFormat& format : kFormats) {
    if (format.namedBy && format.namedBy(file.name)) return format;
  }
  for (const DrawingFormat& format : kFormats) {
    if (format.selectedBy(file)) return format;
  }
  return kDrawingFile;
}

// A file that no format claims by its bytes and that is not text (an executable, a picture, an
// archive, a BIN without its name or record): NUL bytes among many control codes. A text may
// hold either (NULs are dropped from it, and control codes are symbols in a drawing), but the
// files of other programs hold both.
bool LooksBinary(std::string_view head) {
  std::size_t end = head.find_last_not_of(std::string_view("\0\x1a", 2));
  head = head.substr(0, end == std::string_view::npos ? 0 : end + 1);
  std::size_t nuls = 0, controls = 0;
  for (char c : head) {
    auto code = static_cast<uint8_t>(c);
    if (code == 0) ++nuls;
    // A tab, the line ends, a form feed, the end mark and a sequence's escape belong to a text.
    if (code > 0 && code < 32 && code != '\t' && code != '\n' && code != '\r' && code != '\f' &&
        code != 26 && code != 27) {
      ++controls;
    }
  }
  return nuls > 0 && controls * 16 > head.size();
}

}  // namespace

std::span<const DrawingFormat> DrawingFormats() {
  return kFormats;
}

const DrawingFormat& FormatForSaving(std::string_view dosName) {
  for (const DrawingFormat& format : kFormats) {
    if (format.namedBy && format.namedBy(dosName)) return format;
  }
  return kDrawingFile;
}

const DrawingFormat& FormatForKeeping(const Drawing& drawing) {
  if (!HasColours(drawing) && drawing.properties == DrawingProperties{}) return kDrawingFile;
  // A palette or a font only XBin keeps; colours and a record, ANSI art as well.
  const bool own = drawing.properties.palette || drawing.properties.font;
  for (const DrawingFormat& format : kFormats) {
    if (format.keepsColours && format.namedBy && (own || format.namedBy == IsAnsiName)) {
      return format;
    }
  }
  return kDrawingFile;
}

const DrawingFormat& DrawingFileFormat() {
  return kDrawingFile;
}

bool HasColours(const Drawing& drawing) {
  for (int row = 1; row <= drawing.rows(); ++row) {
    for (const Cell& cell : drawing.row(row)) {
      if (cell.attr != 0x0F && !BlankOnBlack(cell)) return true;
    }
  }
  return false;
}

LoadedDrawing ReadDrawingFile(std::string_view dosName, FileStream& in) {
  // Left unfilled: the reads fill it, and a small file touches only the pages it needs.
  const auto storage = std::make_unique_for_overwrite<char[]>(kReadSize);
  const std::span<char> buffer(storage.get(), kReadSize);
  FileGlance file;
  file.name = dosName;
  file.size = in.size();
  std::size_t headSize = ReadAt(in, 0, buffer.data(), buffer.size());
  file.head = {buffer.data(), headSize};
  // The end of a file that the head does not reach is read apart: a format may keep a record
  // there that tells how to read the rest.
  std::string tail;
  if (headSize < buffer.size() || file.size <= headSize) {
    tail.assign(file.head.substr(headSize - std::min(headSize, kTailBytes)));
  } else {
    uint64_t from = file.size - std::min<uint64_t>(file.size, kTailBytes);
    tail.resize(static_cast<std::size_t>(file.size - from));
    tail.resize(ReadAt(in, from, tail.data(), tail.size()));
  }
  file.tail = tail;

  for (std::size_t tries = 0;; ++tries) {
    const DrawingFormat& format = Select(file);
    if (!format.keepsColours && !file.colourSequences && LooksBinary(file.head)) {
      throw DrawingRefused("not a drawing: of none of the formats, and not text");
    }
    std::unique_ptr<DrawingDecoder> decoder = format.decoder(file);
    uint64_t offset = 0;
    std::size_t n = file.head.size();
    DrawingDecoder::Progress progress = DrawingDecoder::Progress::More;
    while (n > 0) {
      progress = decoder->feed({buffer.data(), n});
      if (progress != DrawingDecoder::Progress::More) break;
      offset += n;
      n = ReadAt(in, offset, buffer.data(), buffer.size());
    }
    // Colours found past the head: the file is read again from its start as the format that
    // keeps them, which only a file that names no format and hides its colours so far costs.
    if (progress == DrawingDecoder::Progress::TooLarge) throw Failure(failures::kDrawingTooLarge);
    if (progress == DrawingDecoder::Progress::OtherFormat && tries < kFormats.size()) {
      file.colourSequences = true;
      file.head = {buffer.data(), ReadAt(in, 0, buffer.data(), buffer.size())};
      continue;
    }
    Drawing drawing = decoder->finish();
    return {std::move(drawing), &format, decoder->notices()};
  }
}

namespace {

// A file's bytes in memory, read as a file open for reading is.
class BytesStream final : public FileStream {
 public:
  explicit BytesStream(std::string_view bytes) : bytes_(bytes) {}
  bool isDevice() const override { return false; }
  void write(std::string_view) override { throw Failure(failures::kBadFileMode); }
  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t n = readAt(offset_, buffer, size);
    offset_ += n;
    return n;
  }
  uint64_t size() const override { return bytes_.size(); }
  std::size_t readAt(uint64_t offset, char* buffer, std::size_t size) override {
    if (offset >= bytes_.size()) return 0;
    return bytes_.copy(buffer, size, static_cast<std::size_t>(offset));
  }
  void close() override {}

 private:
  std::string_view bytes_;
  uint64_t offset_ = 0;
};

}  // namespace

LoadedDrawing ReadDrawingBytes(std::string_view dosName, std::string_view bytes) {
  BytesStream stream(bytes);
  return ReadDrawingFile(dosName, stream);
}

}  // namespace celbox
