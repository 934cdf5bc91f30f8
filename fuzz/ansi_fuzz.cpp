// The ANSI reader on any bytes: no crash, no hang, the same picture, colour mode and record
// however the file arrives in pieces, and any drawing made of the bytes survives a save and a load
// cell for cell, in either colour mode, with its record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "art/ansi.h"
#include "art/formats.h"
#include "base/failure.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace celbox;
  using fuzzing::Check;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Drawing whole;
  bool tooLarge = false;
  try {
    LoadedDrawing loaded = ReadDrawingBytes("FUZZ.ANS", bytes);
    // A signature of another art format outranks the name: those bytes are that format's.
    if (loaded.format->decoder != AnsiFileDecoder) return 0;
    whole = std::move(loaded.drawing);
  } catch (const Failure& failure) {
    if (failure.number() == failures::kNotADrawing) return 0;  // another format's, unreadable
    Check(failure.number() == failures::kDrawingTooLarge, "an ANSI file gives no drawing");
    tooLarge = true;
  }

  std::size_t piece = size == 0 ? 1 : data[0] % 7 + 1;
  FileGlance file;
  file.head = bytes;  // all of it, as the first read of a small file gives it
  file.tail = bytes.substr(size - std::min(size, kTailBytes));
  file.size = size;
  // Another format's signature may be what refused the bytes as too large: only the ANSI
  // reader's own refusal is compared with its refusal in pieces.
  if (tooLarge && AnsiFileDecoder(file)->feed(bytes) != DrawingDecoder::Progress::TooLarge) {
    return 0;
  }
  std::unique_ptr<DrawingDecoder> decoder = AnsiFileDecoder(file);
  DrawingDecoder::Progress progress = DrawingDecoder::Progress::More;
  for (std::size_t at = 0; at < size; at += piece) {
    progress = decoder->feed(bytes.substr(at, piece));
    if (progress != DrawingDecoder::Progress::More) break;
  }
  Check((progress == DrawingDecoder::Progress::TooLarge) == tooLarge,
        "the pieces change whether the picture fits");
  if (!tooLarge) Check(decoder->finish() == whole, "the pieces change the picture");

  // The bytes as a drawing: a character and an attribute per cell, the codes that stand for
  // line ends, sequences and the end of the picture made printable.
  Drawing drawing;
  std::size_t at = 0;
  for (int row = 1; row <= drawing.rows(); ++row) {
    for (Cell& cell : drawing.rowForWriting(row)) {
      uint8_t code = at < size ? data[at] : 'x';
      uint8_t attr = at + 1 < size ? data[at + 1] : 0x0F;
      at += 2;
      if (code < 33) code = static_cast<uint8_t>(code + 128);
      cell = Cell{code, attr};
    }
  }
  drawing.properties = {size > 0 && (data[size - 1] & 1) != 0, whole.properties.sauce};
  std::string saved = EncodeAnsiFile(drawing, {2026, 1, 1});
  Drawing back = ReadDrawingBytes("FUZZ.ANS", saved).drawing;
  Check(back.sameCells(drawing), "a saved drawing loads otherwise");
  Check(back.properties.ice == drawing.properties.ice, "a saved drawing changes its colour mode");
  Check(EncodeAnsiFile(back, {2026, 1, 1}) == saved,
        "a saved drawing's record changes when it is saved again");
  return 0;
}
