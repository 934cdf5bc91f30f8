// ANSI art files: code page 437 text with SGR colour sequences and a SAUCE record, the form in
// which the art world's editors and viewers keep their pictures. Pure functions over bytes and
// cells, so that they are tested and fuzzed apart from the screen and the files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/drawing.h"
#include "art/drawing_format.h"
#include "base/control_sequence.h"
#include "base/cp437.h"
#include "base/nearest_glyph.h"
#include "base/sauce.h"
#include "ports/display.h"

namespace celbox {

// The format's row of the table: named by .ANS, selected by a SAUCE record or SGR sequences.
bool IsAnsiName(std::string_view name);
bool SelectsAnsi(const FileGlance& file);
std::unique_ptr<DrawingDecoder> AnsiFileDecoder(const FileGlance& file);
std::string EncodeAnsi(const Drawing& drawing, const EncodeContext& context);
std::string ShowAnsi(const Drawing& drawing);

// A blank on black: a cell that shows no colour at all.
bool BlankOnBlack(const Cell& cell);

// The file a save writes: the rows with SGR sequences where the colours change, ending on the
// colours of a reset, then byte 26 and the SAUCE record dated `today`: the drawing's own record
// with its credits and comments when it has one, described anew with the drawing's size in its
// colour mode.
std::string EncodeAnsiFile(const Drawing& drawing, CalendarDate today);

// The picture for a terminal: UTF-8 glyphs, SGR sequences where the colours change (the bright
// foregrounds as 90-97, and with iCE colours the bright backgrounds as 100-107), LF after every
// row up to the last that shows anything, ending on the colours of a reset; nothing at all for an
// empty picture.
std::string EncodeAnsiText(const Drawing& drawing);

// What one pass over a whole file tells: whether it has a SAUCE record or SGR sequences, the
// width its lines wrap at, and how many bytes at its start may hold the picture; whether the
// picture is UTF-8 (valid, and with characters beyond ASCII) and the record itself.
struct AnsiLayout {
  bool sauce = false;
  bool sgr = false;
  int width = 80;
  uint64_t pictureSize = 0;
  bool utf8 = false;
  std::optional<SauceRecord> record;
};

// Learns from bytes fed in pieces whether a picture is UTF-8: valid up to its end and with
// characters beyond ASCII.
class Utf8Watch {
 public:
  void feed(std::string_view bytes);
  // For a picture of the first `pictureSize` bytes, or up to its first byte 26.
  bool utf8(uint64_t pictureSize) const;

 private:
  static constexpr uint64_t kNever = ~uint64_t{0};
  uint64_t offset_ = 0;
  uint64_t firstEnd_ = kNever;
  uint64_t firstHigh_ = kNever;
  uint64_t firstMalformed_ = kNever;
  Utf8Decoder decoder_;
};

// The layout a file's end tells: `tail` is its last bytes (kTailBytes, or all of a smaller
// file), `size` its size. Without a SAUCE record the whole file may hold the picture.
AnsiLayout SauceLayout(std::string_view tail, uint64_t size);

// Looks for an SGR sequence (ESC [, digits and semicolons, m) in bytes fed in pieces of any size.
class SgrWatch {
 public:
  // True once a sequence has been seen.
  bool feed(std::string_view bytes);
  bool seen() const { return seen_; }

 private:
  int state_ = 0;  // how far a possible sequence has got: 0 none, 1 ESC, 2 ESC [ params
  bool seen_ = false;
};

// A control sequence with more values than this is read and ignored whole.
constexpr std::size_t kMostSequenceValues = SequenceParameters::kMost;

// Paints the picture from its bytes, the way a PC screen with an ANSI driver would, onto a
// drawing as wide as the lines wrap (80 columns at least) and as tall as the rows it paints (21
// at least). Byte 26 ends the picture; so does a character past the largest drawing, which
// makes the picture too large to read.
class AnsiDecoder {
 public:
  // `ice`: the file says bit 7 is a bright background; `utf8`: its characters are UTF-8, to be
  // taken into code page 437.
  explicit AnsiDecoder(int width, bool ice = false, bool utf8 = false);
  explicit AnsiDecoder(const AnsiLayout& layout);
  // Returns false once the picture has ended; later bytes are ignored.
  bool feed(std::string_view bytes);
  const Drawing& drawing() const { return grid_; }
  Drawing takeDrawing() { return std::move(grid_); }
  // A character lay beyond the largest drawing, or the lines are wider than it.
  bool tooLarge() const { return tooLarge_; }
  // The picture shows bit 7 as a bright background: the file said so, or painted on one.
  bool ice() const { return ice_; }
  // The characters of a UTF-8 picture shown otherwise than as themselves.
  const GlyphsApproximated& approximated() const { return approximated_; }

 private:
  enum class State { Text, Escape, EscapeIntermediate, Control, ControlString, StringEscape };

  const char* textRun(const char* at, const char* end);
  const char* controlRun(const char* at, const char* end);
  const char* wholeSequence(const char* at, const char* end);
  void putRun(const char* first, const char* last);
  void text(uint8_t byte);
  void utf8Byte(uint8_t byte);
  void escape(uint8_t byte);
  void control(uint8_t byte);
  void perform(uint8_t final);
  void selectGraphics(const SequenceParameters& parameters);
  void trueColour();
  void erase(int64_t fromRow, int64_t fromColumn, int64_t toRow, int64_t toColumn);
  void reachRow(int64_t row);
  bool grow(int64_t row);
  int parameter(std::size_t index, int otherwise) const;
  void put(uint8_t code);
  uint8_t attribute();

  Drawing grid_;
  int64_t width_;
  int64_t row_ = 1;
  int64_t column_ = 1;
  int64_t savedRow_ = 1;
  int64_t savedColumn_ = 1;
  // SGR state: PC colour numbers 0..15 (bright from 90-97, 100-107 or a colour of more than
  // sixteen) and the flags that modify them.
  int foreground_ = 7;
  int background_ = 0;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;

  State state_ = State::Text;
  // A control sequence's parameters, without an allocation. A sequence with more than kMost is
  // read and ignored whole.
  using Parameters = SequenceParameters;
  Parameters parameters_;
  bool unusual_ = false;  // a private marker or an intermediate: not a sequence acted upon
  bool tooLarge_;
  bool ended_;
  GlyphsApproximated approximated_;
  // A UTF-8 picture's row is full: the next character goes to the next row.
  bool wrapPending_ = false;
  bool ice_;
  bool utf8_;
  Utf8Decoder utf8Decoder_;
};

}  // namespace celbox
