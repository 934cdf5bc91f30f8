// ANSI art files: code page 437 text with SGR colour sequences and a SAUCE record, the form in
// which the art world's editors and viewers keep their pictures. Pure functions over bytes and
// cells, so that they are tested and fuzzed apart from the screen and the files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/drawing_format.h"
#include "ports/display.h"
#include "program/drawing.h"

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
// colours of a reset, then byte 26 and the SAUCE record dated `today`.
std::string EncodeAnsiFile(const DrawingGrid& grid, CalendarDate today);

// The picture for a terminal: UTF-8 glyphs, SGR sequences where the colours change (the bright
// foregrounds as 90-97), LF after every row up to the last that shows anything, ending on the
// colours of a reset; nothing at all for an empty picture.
std::string EncodeAnsiText(const DrawingGrid& grid);

// What one pass over a whole file tells: whether it has a SAUCE record or SGR sequences, the
// width its lines wrap at, and how many bytes at its start may hold the picture.
struct AnsiLayout {
  bool sauce = false;
  bool sgr = false;
  int width = 80;
  uint64_t pictureSize = 0;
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

// Learns the layout from the bytes fed to it; it keeps only the tail that the SAUCE record and
// its comment block can take, so a file of any size costs the same memory.
class AnsiScanner {
 public:
  void feed(std::string_view bytes);
  AnsiLayout layout() const;

 private:
  std::string tail_;
  uint64_t size_ = 0;
  SgrWatch sgr_;
};

// Paints the picture from its bytes, the way a PC screen with an ANSI driver would, into the
// 21 rows that are kept; what lands elsewhere is lost. Byte 26 ends the picture.
class AnsiDecoder {
 public:
  explicit AnsiDecoder(int width);
  // Returns false once the picture has ended; later bytes are ignored.
  bool feed(std::string_view bytes);
  const DrawingGrid& grid() const { return grid_; }

 private:
  enum class State { Text, Escape, EscapeIntermediate, Control, ControlString, StringEscape };

  const char* textRun(const char* at, const char* end);
  const char* controlRun(const char* at, const char* end);
  const char* wholeSequence(const char* at, const char* end);
  void putRun(const char* first, const char* last);
  void text(uint8_t byte);
  void escape(uint8_t byte);
  void control(uint8_t byte);
  void perform(uint8_t final);
  void takePendingColours();
  void selectGraphics();
  int parameter(std::size_t index, int otherwise) const;
  void put(uint8_t code);
  uint8_t attribute() const;

  DrawingGrid grid_;
  int64_t width_;
  int64_t row_ = 1;
  int64_t column_ = 1;
  int64_t savedRow_ = 1;
  int64_t savedColumn_ = 1;
  // SGR state: PC colour numbers 0..7 and the flags that modify them.
  int foreground_ = 7;
  int background_ = 0;
  bool bright_ = false;  // 90-97
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;

  State state_ = State::Text;
  // A control sequence's parameters, without an allocation. A sequence with more than kMost is
  // read and ignored whole.
  class Parameters {
   public:
    static constexpr std::size_t kMost = 32;
    void reset() {
      size_ = 1;
      values_[0] = 0;
    }
    std::size_t size() const { return size_; }
    int operator[](std::size_t index) const { return values_[index]; }
    int& back() { return values_[size_ - 1]; }
    void push_back(int value) { values_[size_++] = value; }

   private:
    std::array<int, kMost> values_{};
    std::size_t size_ = 1;
  };
  Parameters parameters_;
  Parameters pendingColours_;  // an SGR sequence that begins with a reset, not yet taken
  bool coloursPending_ = false;
  bool unusual_ = false;  // a private marker or an intermediate: not a sequence acted upon
  bool ended_ = false;
};

// The picture of a file held in memory.
DrawingGrid DecodeAnsi(std::string_view file);

}  // namespace celbox
