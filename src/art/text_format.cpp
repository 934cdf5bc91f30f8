// The drawing file and the text files read like it: the bytes of a save and of a print, and the
// line rules of a retrieve, applied to a file fed in pieces.
#include "art/text_format.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "art/ansi.h"
#include "base/cp437.h"
#include "base/text.h"

namespace celbox {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kEndMark = 26;  // Ctrl-Z: with only more of them after it, the end of the text
constexpr char kNul = 0;
constexpr uint8_t kWhiteOnBlack = 0x0F;
constexpr int kRowsKept = Drawing::kNewRows;
constexpr std::size_t kUtf8Longest = 4;  // bytes of one character
const std::string kLineEnd = "\r\n";
const std::string kPrinterSetUp = "\x1bt1";  // ESC/P: the graphics character table
const std::string kPageEnd = "\f\r\n";

// One row as a line of a drawing file: every character (a blank for the codes below 33 when
// printing), the trailing blanks removed, and the line end.
std::string LineOf(std::span<const Cell> cells, bool printing) {
  std::string line;
  for (Cell cell : cells) line += static_cast<char>(printing && cell.ch < 33 ? ' ' : cell.ch);
  line.erase(line.find_last_not_of(' ') + 1);
  return line + kLineEnd;
}

// Eight bytes at a time: the fast paths over the long stretches of a file that no rule acts on.
uint64_t Word(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
constexpr uint64_t kEachByte = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;
// Some byte of the word is below 32 (in a word read in memory order, the lowest such byte is
// the first one: a borrow runs only upwards).
bool HasControl(uint64_t word) {
  return ((word - kEachByte * 32) & ~word & kHighBits) != 0;
}

class TextFile final : public DrawingDecoder {
 public:
  // A .CBX file with CR LF lines is the program's own drawing file: code page 437 though its
  // bytes happen to form UTF-8 ("├│" is C3 B3), so that every save reads back as it was.
  explicit TextFile(bool ownDrawingFile) : ownDrawingFile_(ownDrawingFile) {}

  Progress feed(std::string_view bytes) override {
    if (sgr_.feed(bytes)) return Progress::OtherFormat;
    checkUtf8(bytes);
    std::size_t at = 0;
    while (row_ < kRowsKept && at < bytes.size()) {
      if (rowFull() && !pending()) {
        at = skipCharacters(bytes, at);
        if (at == bytes.size()) break;
      }
      char byte = bytes[at++];
      if (byte != kNul) take(byte);
    }
    return Progress::More;
  }

  Drawing finish() override {
    if (pendingCr_) append(kCr);  // the end of the file is no LF: the CR was a character
    const bool utf8 =
        high_ && utf8Valid_ && !utf8_.midCharacter() && !(form_ == Form::Cr && ownDrawingFile_);
    Drawing drawing;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      std::string line = rows_[row];
      if (utf8) {
        std::string decoded;
        Utf8ToCp437(line, decoded);  // a character cut off at the bytes kept lies beyond 80
        line = decoded;
      }
      std::span<Cell> cells = drawing.rowForWriting(static_cast<int>(row) + 1);
      for (std::size_t column = 0; column < cells.size(); ++column) {
        uint8_t code = column < line.size() ? static_cast<uint8_t>(line[column]) : ' ';
        cells[column] = Cell{code, kWhiteOnBlack};
      }
    }
    return drawing;
  }

 private:
  // How lines end: unknown until the first CR or LF. A lone LF first makes a Linux text file.
  enum class Form { Unknown, Cr, Lf };

  // A byte of the file that is not a NUL.
  void take(char byte) {
    if (pendingCr_) {
      pendingCr_ = false;
      if (byte == kLf) {
        endLine();
        return;
      }
      append(kCr);
    }
    if (byte == kEndMark) {
      ++marks_;  // characters only when anything but more of them follows
      return;
    }
    for (; marks_ > 0; --marks_) character(kEndMark);
    character(byte);
  }

  // A byte of a line's text or its end.
  void character(char byte) {
    if (form_ == Form::Unknown && (byte == kCr || byte == kLf)) {
      form_ = byte == kLf ? Form::Lf : Form::Cr;
    }
    if (form_ == Form::Lf) {
      if (byte == kLf) {
        endLine();
      } else if (byte == kCr) {
        pendingCr_ = true;  // goes with an LF right after it
      } else {
        append(byte);
      }
      return;
    }
    // A CR ends the line and takes an LF right after it; an LF after anything but a CR is a
    // character, and so is a CR right after such an LF.
    if (swallowLf_) {
      swallowLf_ = false;
      if (byte == kLf) return;
    }
    if (byte == kCr && !afterLoneLf_) {
      endLine();
      swallowLf_ = true;
      return;
    }
    afterLoneLf_ = byte == kLf;
    append(byte);
  }

  void append(char byte) {
    if (row_ < kRowsKept && !rowFull()) rows_[row_] += byte;
  }

  void endLine() {
    ++row_;
    afterLoneLf_ = false;
  }

  // Any text file may hold UTF-8: four bytes a character, until the file is known not to.
  bool rowFull() const {
    std::size_t keep = utf8Valid_ ? kColumns * kUtf8Longest : kColumns;
    return rows_[row_].size() >= keep;
  }
  bool pending() const { return pendingCr_ || swallowLf_ || afterLoneLf_ || marks_ > 0; }

  // Past the characters a full row keeps, up to the next byte below 32 (a line end, a mark, a
  // NUL; other control characters are passed one at a time).
  static std::size_t skipCharacters(std::string_view bytes, std::size_t at) {
    while (at + 8 <= bytes.size() && !HasControl(Word(bytes.data() + at))) at += 8;
    while (at < bytes.size() && bytes[at] != kCr && bytes[at] != kLf && bytes[at] != kEndMark &&
           bytes[at] != kNul) {
      ++at;
      if (at % 8 == 0) break;  // back to the eight-byte steps
    }
    return at;
  }

  void checkUtf8(std::string_view bytes) {
    if (!utf8Valid_) return;
    std::size_t at = 0;
    while (at < bytes.size()) {
      if (!utf8_.midCharacter()) {
        while (at + 8 <= bytes.size() && (Word(bytes.data() + at) & kHighBits) == 0) at += 8;
        if (at == bytes.size()) break;
      }
      if (static_cast<uint8_t>(bytes[at]) >= 0x80) high_ = true;
      if (utf8_.feed(static_cast<uint8_t>(bytes[at++])) == Utf8Decoder::kMalformed) {
        utf8Valid_ = false;
        return;
      }
    }
  }

  std::array<std::string, kRowsKept> rows_;  // each line's first bytes
  int row_ = 0;                              // the line being read
  Form form_ = Form::Unknown;
  bool pendingCr_ = false;    // a Linux text file's CR, waiting for what follows it
  bool swallowLf_ = false;    // a line ended at a CR: an LF right after it goes with it
  bool afterLoneLf_ = false;  // the last character was an LF that did not end the line
  std::size_t marks_ = 0;     // end marks not yet known to be characters
  SgrWatch sgr_;
  Utf8Decoder utf8_;
  bool utf8Valid_ = true;
  bool high_ = false;  // a byte beyond ASCII: a file of ASCII alone is the same either way
  const bool ownDrawingFile_;
};

}  // namespace

std::string EncodeDrawingFile(const Drawing& drawing, const EncodeContext&) {
  std::string text;
  for (int row = 1; row <= drawing.rows(); ++row) text += LineOf(drawing.row(row), false);
  return text;
}

std::string EncodePrinterStream(const Drawing& drawing) {
  std::string stream = kPrinterSetUp;
  for (int row = 1; row <= drawing.rows(); ++row) stream += LineOf(drawing.row(row), true);
  return stream + kPageEnd;
}

std::string EncodeLinuxText(const Drawing& drawing, const EncodeContext&) {
  return ShowText(drawing);
}

std::string ShowText(const Drawing& drawing) {
  std::string text;
  for (int row = 1; row <= drawing.rows(); ++row) {
    const std::span<const Cell> cells = drawing.row(row);
    std::size_t end = cells.size();
    while (end > 0 && (cells[end - 1].ch == ' ' || cells[end - 1].ch == 0)) --end;
    for (std::size_t i = 0; i < end; ++i) text += Cp437Utf8(cells[i].ch);
    text += '\n';
  }
  // The empty rows after the last that holds anything are left out, as its trailing blanks are.
  while (text.ends_with("\n\n")) text.pop_back();
  if (text == "\n") text.clear();
  return text;
}

bool FirstLineEndIsLf(std::string_view bytes) {
  std::size_t end = bytes.find_first_of("\r\n");
  return end != std::string_view::npos && bytes[end] == kLf;
}

std::unique_ptr<DrawingDecoder> TextDecoder(const FileGlance& glance) {
  return std::make_unique<TextFile>(HasExtension(glance.name, ".CBX"));
}

}  // namespace celbox
