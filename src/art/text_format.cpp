// The drawing file and the text files read like it: the bytes of a save and of a print, and the
// line rules of a retrieve, applied to a file fed in pieces.
#include "art/text_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "art/ansi.h"
#include "base/cp437.h"
#include "base/failure.h"
#include "base/nearest_glyph.h"
#include "base/text.h"

namespace celbox {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kEndMark = 26;  // Ctrl-Z: with only more of them after it, the end of the text
constexpr char kNul = 0;
constexpr uint8_t kWhiteOnBlack = 0x0F;
constexpr int kLeastRows = Drawing::kNewRows;
constexpr int kLeastColumns = Drawing::kNewColumns;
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
constexpr uint64_t kHighBits = 0x8080808080808080u;
class TextFile final : public DrawingDecoder {
 public:
  // A .CBX file with CR LF lines is the program's own drawing file: code page 437 though its
  // bytes happen to form UTF-8 ("├│" is C3 B3), so that every save reads back as it was.
  explicit TextFile(bool ownDrawingFile) : ownDrawingFile_(ownDrawingFile) {}

  Progress feed(std::string_view bytes) override {
    if (sgr_.feed(bytes)) return Progress::OtherFormat;
    checkUtf8(bytes);
    for (std::size_t at = 0; at < bytes.size() && !tooLarge_; ++at) {
      if (bytes[at] != kNul) take(bytes[at]);
    }
    return tooLarge_ ? Progress::TooLarge : Progress::More;
  }

  Drawing finish() override {
    if (pendingCr_) append(kCr);  // the end of the file is no LF: the CR was a character
    const bool utf8 =
        high_ && utf8Valid_ && !utf8_.midCharacter() && !(form_ == Form::Cr && ownDrawingFile_);
    // A line ended is a row, and so is the text after the last line end.
    std::size_t lines = static_cast<std::size_t>(row_);
    if (row_ < static_cast<int>(rows_.size()) && !rows_[row_].empty()) ++lines;
    std::vector<std::string> decoded(rows_.size());
    std::size_t longest = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      if (utf8) {
        Utf8ToCp437Nearest(rows_[row], decoded[row], approximated_);
      } else {
        decoded[row] = std::move(rows_[row]);
      }
      std::string& line = decoded[row];
      line.erase(line.find_last_not_of(' ') + 1);  // trailing blanks show nothing
      longest = std::max(longest, line.size());
    }
    if (longest > static_cast<std::size_t>(Drawing::kMostColumns) ||
        lines > static_cast<std::size_t>(Drawing::kMostRows)) {
      throw Failure(failures::kDrawingTooLarge);
    }
    Drawing drawing(std::max(static_cast<int>(longest), kLeastColumns),
                    std::max(static_cast<int>(lines), kLeastRows), Cell{' ', kWhiteOnBlack});
    for (std::size_t row = 0; row < decoded.size(); ++row) {
      std::span<Cell> cells = drawing.rowForWriting(static_cast<int>(row) + 1);
      const std::string& line = decoded[row];
      for (std::size_t column = 0; column < line.size(); ++column) {
        cells[column] = Cell{static_cast<uint8_t>(line[column]), kWhiteOnBlack};
      }
    }
    return drawing;
  }
  std::vector<std::string> notices() const override { return approximated_.notices(); }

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

  // A character of the line being read. A line longer than the widest drawing, or more lines
  // than its rows, make the file too large to read (any text file may hold UTF-8: four bytes a
  // character, until the file is known not to).
  void append(char byte) {
    if (row_ >= Drawing::kMostRows) {
      tooLarge_ = true;
      return;
    }
    if (row_ >= static_cast<int>(rows_.size())) rows_.resize(static_cast<std::size_t>(row_) + 1);
    std::string& line = rows_[static_cast<std::size_t>(row_)];
    const std::size_t keep =
        static_cast<std::size_t>(Drawing::kMostColumns) * (utf8Valid_ ? kUtf8Longest : 1);
    if (line.size() >= keep) {
      // Blanks past the widest drawing show nothing: only a character there is too far.
      if (byte != ' ') tooLarge_ = true;
      return;
    }
    line += byte;
  }

  void endLine() {
    ++row_;
    afterLoneLf_ = false;
    if (row_ > Drawing::kMostRows) tooLarge_ = true;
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

  std::vector<std::string> rows_;  // each line's bytes, up to the last line with any
  int row_ = 0;                    // the line being read
  bool tooLarge_ = false;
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
  GlyphsApproximated approximated_;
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
