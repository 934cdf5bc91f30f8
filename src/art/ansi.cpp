// ANSI art: writing the drawing as CP437 text with SGR colours and a SAUCE record, and painting a
// picture from such a file the way an ANSI screen driver would.
#include "art/ansi.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "base/cp437.h"
#include "base/nearest_colour.h"
#include "base/nearest_glyph.h"
#include "base/pc_colours.h"
#include "base/sauce.h"
#include "base/text.h"

namespace celbox {

namespace {

// A picture is at least the size of a new drawing; it grows to the rows it paints, and a line
// wraps at the width its record gives.
constexpr int kLeastRows = Drawing::kNewRows;
constexpr int kLeastColumns = Drawing::kNewColumns;
constexpr uint8_t kEndOfFile = 26;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kBlank = 32;
constexpr uint8_t kDefaultAttribute = 0x07;  // what SGR 0 gives: grey on black

// The bytes of a picture that do more than show a character: the tab, the line ends, the end of
// the picture and the start of a sequence.
constexpr std::array<bool, 256> kActs = [] {
  std::array<bool, 256> acts{};
  for (uint8_t byte : {9, 10, 13, 26, 27}) acts[byte] = true;
  return acts;
}();

// With UTF-8 characters every byte beyond ASCII acts too: it is part of one.
constexpr std::array<bool, 256> kActsInUtf8 = [] {
  std::array<bool, 256> acts = kActs;
  for (std::size_t byte = 0x80; byte < acts.size(); ++byte) acts[byte] = true;
  return acts;
}();

// Eight bytes at a time, for the runs of text and of parameters that make up most of a file.
using Word = uint64_t;
constexpr Word kOnes = 0x0101010101010101;
constexpr Word kTops = 0x8080808080808080;
constexpr bool kWords = std::endian::native == std::endian::little;

Word LoadWord(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The top bit of each byte of `word` that lies from `low` to `high`, both below 0x80: exact for
// every byte, since no sum carries into the next one.
constexpr Word Between(Word word, uint8_t low, uint8_t high) {
  Word seven = word & ~kTops;
  Word atLeast = seven + kOnes * static_cast<uint8_t>(0x80 - low);
  Word atMost = ~(seven + kOnes * static_cast<uint8_t>(0x7F - high));
  return atLeast & atMost & ~word & kTops;
}

// The first byte from `at` on that acts, or `end`. Only the control codes (and with UTF-8 the
// bytes beyond ASCII) may act; a word without any is passed over whole.
const char* NextActing(const char* at, const char* end, const std::array<bool, 256>& acts,
                       bool utf8) {
  if constexpr (kWords) {
    const Word beyondAscii = utf8 ? kTops : 0;
    while (end - at >= 8) {
      Word word = LoadWord(at);
      Word candidates = Between(word, 0, 0x1F) | (word & beyondAscii);
      if (candidates == 0) {
        at += 8;
        continue;
      }
      at += std::countr_zero(candidates) / 8;
      if (acts[static_cast<uint8_t>(*at)]) return at;
      ++at;  // a low code shown as its character
    }
  }
  while (at < end && !acts[static_cast<uint8_t>(*at)]) ++at;
  return at;
}

// The SAUCE record and its comment block at the very end of the file, after byte 26.
constexpr std::size_t kLargestTail = kSauceLargestTail;
static_assert(kLargestTail == kTailBytes);
constexpr uint8_t kCharacterData = 1;
constexpr uint8_t kAsciiFile = 0, kAnsiFile = 1, kAnsimationFile = 2;
// The 8-pixel letter spacing that the window and the pictures draw, and the stretched pixels of
// the PC's VGA text mode; bit 0, iCE colours, follows the drawing.
constexpr uint8_t kLetterSpacing = 0b11 << 1;
constexpr uint8_t kEightPixelCells = 0b01 << 1;
constexpr uint8_t kSauceFlags = kEightPixelCells | 0b01 << 3;

constexpr int kParameterCap = SequenceParameters::kCap;

enum class Form { File, Text };

// With iCE colours a blank with bit 7 shows the bright black background.
bool ShowsNothing(const Cell& cell, bool ice) {
  return BlankOnBlack(cell) && !(ice && (cell.attr & 0x80));
}

// The colours of an attribute byte in full, after a reset, so that no reader has to know what
// came before. A bright foreground is bold in a file, as the art world's readers take it, and
// one of the bright colours 90-97 on a terminal, where bold may only thicken the letters. Bit 7
// is SGR 5 in a file, whose SAUCE record says whether it blinks; on a terminal it blinks, or with
// iCE colours it is one of the bright backgrounds 100-107.
std::string SelectGraphics(uint8_t attr, Form form, bool ice) {
  bool bright = attr & 0x08;
  bool brightBackground = form == Form::Text && ice && (attr & 0x80);
  std::string sgr = "\x1b[0";
  if (bright && form == Form::File) sgr += ";1";
  if ((attr & 0x80) && !brightBackground) sgr += ";5";
  sgr += (bright && form == Form::Text ? ";9" : ";3") + std::to_string(kPcAnsiSwap[attr & 7]);
  sgr += (brightBackground ? ";10" : ";4") + std::to_string(kPcAnsiSwap[(attr >> 4) & 7]);
  return sgr + "m";
}

// The arrows of codes 26 and 27 cannot stand in an ANSI file: every reader takes them as the end
// of the picture and the start of a sequence. The triangles of codes 16 and 17 point the same way.
uint8_t FileByte(uint8_t code) {
  if (code == kEndOfFile) return 16;
  if (code == kEsc) return 17;
  return code;
}

std::string EncodeRows(const Drawing& grid, Form form, bool ice) {
  std::size_t rows = static_cast<std::size_t>(grid.rows());
  auto blank = [&](const Cell& cell) { return ShowsNothing(cell, ice); };
  // A text for a README or a mail ends with its last row that shows anything; a file keeps all
  // the rows its SAUCE record counts.
  if (form == Form::Text) {
    while (rows > 0 && std::ranges::all_of(grid.row(static_cast<int>(rows)), blank)) {
      --rows;
    }
    if (rows == 0) return "";
  }
  std::string out;
  int colours = -1;  // none known yet: the first cell sets them
  bool afterFullRow = false;
  for (std::size_t row = 0; row < rows; ++row) {
    const std::span<const Cell> cells = grid.row(static_cast<int>(row) + 1);
    std::size_t end = cells.size();
    while (end > 0 && blank(cells[end - 1])) --end;
    // A full row wraps at once in a viewer and only at the next character in a terminal; that
    // next character puts both on the new row, where a bare line end would not.
    if (form == Form::File && afterFullRow && end == 0) end = 1;
    for (std::size_t i = 0; i < end; ++i) {
      if (cells[i].attr != colours) {
        colours = cells[i].attr;
        out += SelectGraphics(cells[i].attr, form, ice);
      }
      if (form == Form::File) {
        out += static_cast<char>(FileByte(cells[i].ch));
      } else {
        out += Cp437Utf8(cells[i].ch);
      }
    }
    afterFullRow = end == cells.size();
    if (afterFullRow && form == Form::File) continue;
    // A terminal that scrolls at the line end fills the new line with the background in force:
    // it has to be black there, or the blanks left out would show a colour.
    if (colours >= 0 &&
        ((colours & 0x70) != 0 || (form == Form::Text && ice && (colours & 0x80)))) {
      out += "\x1b[0m";
      colours = kDefaultAttribute;
    }
    out += form == Form::Text ? "\n" : "\r\n";
  }
  // The reset at the end, unless the colours in force are already what it gives.
  return colours == kDefaultAttribute ? out : out + "\x1b[0m";
}

// A record that names a font (the PC's "IBM VGA", an Amiga font) says which code page the bytes
// are: they are not UTF-8, however they happen to fit it, and the program's own saves name one.
bool NamesAFont(const AnsiLayout& layout) {
  return layout.record && layout.record->dataType == kCharacterData &&
         !layout.record->tInfoS.empty();
}

// The drawing's record, or a new one, describing the file now written: 80 columns by 21 lines of
// ANSI, in the drawing's colour mode, dated today.
std::string SauceFor(uint32_t pictureSize, CalendarDate today, int columns, int rows,
                     const DrawingProperties& properties) {
  SauceRecord record;
  record.tInfoS = "IBM VGA";
  record.flags = kSauceFlags;
  // The font and flags of another kind of file say nothing about this one.
  if (properties.sauce && properties.sauce->dataType == kCharacterData) {
    record = *properties.sauce;
  } else if (properties.sauce) {
    record.title = properties.sauce->title;
    record.author = properties.sauce->author;
    record.group = properties.sauce->group;
    record.comments = properties.sauce->comments;
  }
  // The bytes written are the VGA font's codes, which a record naming a font says.
  if (record.tInfoS.empty()) record.tInfoS = "IBM VGA";
  char date[9];
  std::snprintf(date, sizeof date, "%04d%02d%02d", std::clamp(today.year, 0, 9999),
                std::clamp(today.month, 1, 12), std::clamp(today.day, 1, 31));
  record.date = date;
  record.fileSize = pictureSize;
  record.dataType = kCharacterData;
  record.fileType = kAnsiFile;
  record.tInfo1 = static_cast<uint16_t>(columns);
  record.tInfo2 = static_cast<uint16_t>(rows);
  record.tInfo3 = record.tInfo4 = 0;  // unused for ANSI
  // The cells are as wide as the window and the pictures draw them, whatever the record said.
  record.flags = static_cast<uint8_t>((record.flags & ~(kSauceIceColours | kLetterSpacing)) |
                                      kEightPixelCells | (properties.ice ? kSauceIceColours : 0));
  return EncodeSauce(record);
}

}  // namespace

bool IsAnsiName(std::string_view name) {
  return HasExtension(name, ".ANS");
}

bool BlankOnBlack(const Cell& cell) {
  return (cell.ch == kBlank || cell.ch == 0) && (cell.attr & 0x70) == 0;
}

std::string EncodeAnsiFile(const Drawing& drawing, CalendarDate today) {
  std::string picture = EncodeRows(drawing, Form::File, drawing.properties.ice);
  return picture + static_cast<char>(kEndOfFile) +
         SauceFor(static_cast<uint32_t>(picture.size()), today, drawing.columns(), drawing.rows(),
                  drawing.properties);
}

std::string EncodeAnsiText(const Drawing& drawing) {
  return EncodeRows(drawing, Form::Text, drawing.properties.ice);
}

// --- Scanning.

bool SgrWatch::feed(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size() && !seen_;) {
    if (state_ == 0) {
      // Most bytes start no sequence: only an ESC needs a look.
      const void* esc = std::memchr(bytes.data() + at, kEsc, bytes.size() - at);
      if (esc == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const char*>(esc) - bytes.data());
    }
    auto byte = static_cast<uint8_t>(bytes[at++]);
    if (state_ == 2 && byte == 'm') seen_ = true;
    if (byte == kEsc) {
      state_ = 1;
    } else if (state_ == 1 && byte == '[') {
      state_ = 2;
    } else if (state_ != 2 || !((byte >= '0' && byte <= '9') || byte == ';')) {
      state_ = 0;
    }
  }
  return seen_;
}

void Utf8Watch::feed(std::string_view bytes) {
  for (char c : bytes) {
    if (firstMalformed_ != kNever) return;  // code page 437: nothing more to learn
    auto byte = static_cast<uint8_t>(c);
    if (byte == kEndOfFile && firstEnd_ == kNever) firstEnd_ = offset_;
    if (byte >= 0x80 && firstHigh_ == kNever) firstHigh_ = offset_;
    if (decoder_.feed(byte) == Utf8Decoder::kMalformed) firstMalformed_ = offset_;
    ++offset_;
  }
}

bool Utf8Watch::utf8(uint64_t pictureSize) const {
  // The picture ends at its first byte 26; a character cut off there is dropped, not a fault.
  uint64_t end = std::min(firstEnd_, pictureSize);
  return firstHigh_ < end && firstMalformed_ >= end;
}

AnsiLayout SauceLayout(std::string_view tail, uint64_t size) {
  AnsiLayout layout;
  layout.pictureSize = size;
  std::size_t taken = 0;
  layout.record = ParseSauce(tail, &taken);
  if (!layout.record) return layout;
  const SauceRecord& sauce = *layout.record;
  layout.sauce = true;
  layout.pictureSize = size - std::min<uint64_t>(size, taken);
  if (sauce.dataType == kCharacterData && sauce.tInfo1 > 0 &&
      (sauce.fileType == kAsciiFile || sauce.fileType == kAnsiFile ||
       sauce.fileType == kAnsimationFile)) {
    layout.width = sauce.tInfo1;
  }
  return layout;
}

// --- Decoding.

AnsiDecoder::AnsiDecoder(int width, bool ice, bool utf8)
    : grid_(std::clamp(width, kLeastColumns, Drawing::kMostColumns), kLeastRows,
            Cell{kBlank, kDefaultAttribute}),
      width_(std::max(width, 1)),
      tooLarge_(width > Drawing::kMostColumns),
      ended_(tooLarge_),
      ice_(ice),
      utf8_(utf8) {}

AnsiDecoder::AnsiDecoder(const AnsiLayout& layout)
    : AnsiDecoder(layout.width, layout.record && (layout.record->flags & kSauceIceColours),
                  layout.utf8) {}

bool AnsiDecoder::feed(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end && !ended_) {
    if (state_ == State::Text) {
      at = textRun(at, end);
      continue;
    }
    if (state_ == State::Control) {
      at = controlRun(at, end);
      continue;
    }
    auto byte = static_cast<uint8_t>(*at++);
    if (byte == kEndOfFile) {
      ended_ = true;
      break;
    }
    switch (state_) {
      case State::Escape:
      case State::EscapeIntermediate:
        escape(byte);
        break;
      case State::ControlString:
        if (byte == 7) state_ = State::Text;
        if (byte == kEsc) state_ = State::StringEscape;
        break;
      case State::StringEscape:
        state_ = byte == '\\' ? State::Text : State::ControlString;
        break;
      case State::Text:
      case State::Control:
        break;
    }
  }
  return !ended_;
}

// Characters and the bytes that act among them, up to a sequence that the state machine has to
// take byte by byte (or the end of the bytes).
const char* AnsiDecoder::textRun(const char* at, const char* end) {
  while (at < end) {
    const char* stop = NextActing(at, end, utf8_ ? kActsInUtf8 : kActs, utf8_);
    // ASCII after a character begun: the character is broken off.
    if (utf8_ && stop > at) utf8Decoder_.reset();
    putRun(at, stop);
    if (stop == end) return end;
    auto byte = static_cast<uint8_t>(*stop);
    if (byte == kEndOfFile) {
      ended_ = true;
      return stop + 1;
    }
    if (byte == kEsc) {
      // A character begun is broken off here, as it is when the escape comes alone.
      if (utf8_) utf8Decoder_.reset();
      at = wholeSequence(stop + 1, end);
      if (at != nullptr) continue;
    }
    text(byte);
    if (state_ != State::Text) return stop + 1;
    at = stop + 1;
  }
  return end;
}

// A control sequence that lies whole in the bytes, plain (parameters and a final byte), read in
// one go and performed: what the state machine would do with it, at a fraction of the cost. Null
// for any other: the state machine takes it from its ESC on.
const char* AnsiDecoder::wholeSequence(const char* at, const char* end) {
  if (at == end || *at != '[') return nullptr;
  ++at;
  parameters_.reset();
  // The value being read stays out of the array until it ends: a store for every digit would
  // cost more than the rest of the sequence.
  int value = 0;
  for (; at < end; ++at) {
    auto byte = static_cast<uint8_t>(*at);
    if (auto digit = static_cast<unsigned>(byte - '0'); digit <= 9) {
      value = std::min(value * 10 + static_cast<int>(digit), kParameterCap);
    } else if ((byte == ';' || byte == ':') && parameters_.size() < Parameters::kMost) {
      parameters_.back() = value;
      parameters_.separator(byte == ':');
      value = 0;
    } else if (byte >= 0x40 && byte <= 0x7E) {
      parameters_.back() = value;
      perform(byte);
      return at + 1;
    } else {
      return nullptr;
    }
  }
  return nullptr;
}

// The parameters and the final byte of a control sequence, up to its end.
const char* AnsiDecoder::controlRun(const char* at, const char* end) {
  while (at < end) {
    auto byte = static_cast<uint8_t>(*at++);
    if (byte >= '0' && byte <= '9') {
      parameters_.digit(byte - '0');
      continue;
    }
    if (byte == kEndOfFile) {
      ended_ = true;
      break;
    }
    control(byte);
    if (state_ != State::Control) break;
  }
  return at;
}

void AnsiDecoder::putRun(const char* first, const char* last) {
  while (first < last && !ended_) put(static_cast<uint8_t>(*first++));
}

void AnsiDecoder::text(uint8_t byte) {
  if (utf8_) {
    if (byte >= 0x80) {
      utf8Byte(byte);
      return;
    }
    utf8Decoder_.reset();  // ASCII after a character begun: the character is broken off
  }
  switch (byte) {
    case kEsc:
      state_ = State::Escape;
      return;
    case '\r':
      column_ = 1;
      wrapPending_ = false;
      return;
    case '\n':
      ++row_;
      column_ = 1;
      wrapPending_ = false;
      return;
    case '\t':
      if (!wrapPending_) column_ = std::min(width_, (column_ - 1) / 8 * 8 + 9);
      return;
    default:
      put(byte);
  }
}

// A byte of a UTF-8 character: the character, once complete, paints a cell in its code page 437
// form (the nearest glyph for one the code page lacks, "?" where none is near; nothing for a
// byte order mark). A byte that breaks UTF-8,
// in a part of the file after the one it was judged by, is taken as the code page's.
void AnsiDecoder::utf8Byte(uint8_t byte) {
  int32_t character = utf8Decoder_.feed(byte);
  if (character == Utf8Decoder::kIncomplete || character == 0xFEFF) return;
  if (character < 0) {
    put(byte);
    return;
  }
  put(Cp437CodeShowing(static_cast<char32_t>(character), approximated_));
}

void AnsiDecoder::escape(uint8_t byte) {
  if (byte < 0x20 || byte > 0x7E) {
    // Not a sequence after all: the escape is dropped and the byte read as text.
    state_ = State::Text;
    text(byte);
  } else if (byte <= 0x2F) {
    state_ = State::EscapeIntermediate;
  } else if (state_ == State::Escape && byte == '[') {
    state_ = State::Control;
    parameters_.reset();
    unusual_ = false;
  } else if (state_ == State::Escape && (byte == '7' || byte == '8')) {
    // A terminal's own save and restore of the position, beside the PC driver's CSI s and u.
    state_ = State::Text;
    perform(byte == '7' ? 's' : 'u');
  } else if (state_ == State::Escape &&
             (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_')) {
    state_ = State::ControlString;  // up to BEL or ESC backslash
  } else {
    state_ = State::Text;
  }
}

void AnsiDecoder::control(uint8_t byte) {
  switch (SequenceByteOf(byte)) {
    case SequenceByte::Digit:
      parameters_.digit(byte - '0');
      return;
    case SequenceByte::Separator:
      if (!parameters_.separator(byte == ':')) unusual_ = true;
      return;
    case SequenceByte::Marker:
    case SequenceByte::Intermediate:
      unusual_ = true;  // a private or other form, which no picture needs
      return;
    case SequenceByte::Final:
      state_ = State::Text;
      if (!unusual_) perform(byte);
      return;
    case SequenceByte::Other:
      // A byte no sequence may hold: the sequence is dropped unfinished and the byte read as text.
      state_ = State::Text;
      text(byte);
      return;
  }
}

int AnsiDecoder::parameter(std::size_t index, int otherwise) const {
  if (index >= parameters_.size() || parameters_[index] == 0) return otherwise;
  return parameters_[index];
}

void AnsiDecoder::perform(uint8_t final) {
  // A move of the cursor ends a wrap that a full row left pending; colours and erases do not.
  if (final != 'm' && final != 'J' && final != 'K' && final != 't') wrapPending_ = false;
  switch (final) {
    case 'm':
      selectGraphics(parameters_);
      break;
    case 'H':
    case 'f':
      row_ = parameter(0, 1);
      column_ = std::min<int64_t>(parameter(1, 1), width_);
      break;
    case 'A':
      row_ = std::max<int64_t>(1, row_ - parameter(0, 1));
      break;
    case 'B':
      row_ += parameter(0, 1);
      break;
    case 'C':
      column_ = std::min(width_, column_ + parameter(0, 1));
      break;
    case 'D':
      column_ = std::max<int64_t>(1, column_ - parameter(0, 1));
      break;
    case 'G':
      column_ = std::min<int64_t>(parameter(0, 1), width_);
      break;
    case 'J': {
      int which = parameters_[0];
      if (which == 0 || which == 1) reachRow(row_);
      if (which == 0) erase(row_, column_, grid_.rows(), grid_.columns());
      if (which == 1) erase(1, 1, row_, column_);
      if (which == 2) {
        erase(1, 1, grid_.rows(), grid_.columns());
        // The PC's ANSI driver, which the art was made for, homes the cursor too.
        row_ = column_ = 1;
      }
      break;
    }
    case 'K': {
      int which = parameters_[0];
      reachRow(row_);
      if (which == 0) erase(row_, column_, row_, grid_.columns());
      if (which == 1) erase(row_, 1, row_, column_);
      if (which == 2) erase(row_, 1, row_, grid_.columns());
      break;
    }
    case 't':
      trueColour();
      break;
    case 's':
      savedRow_ = row_;
      savedColumn_ = column_;
      break;
    case 'u':
      row_ = savedRow_;
      column_ = savedColumn_;
      break;
    default:
      break;
  }
}

namespace {

int Rgb(int red, int green, int blue) {
  auto channel = [](int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); };
  return NearestPcColour(channel(red) << 16 | channel(green) << 8 | channel(blue));
}

}  // namespace

void AnsiDecoder::selectGraphics(const SequenceParameters& parameters) {
  const std::size_t count = parameters.size();
  for (std::size_t i = 0; i < count; ++i) {
    int n = parameters[i];
    // A parameter's sub-parameters are its own: none of them is read as a parameter.
    std::size_t last = i;
    while (last + 1 < count && parameters.joined(last + 1)) ++last;
    if (last > i) {
      if (n == 38 || n == 48) {
        // A colour of a screen with more than sixteen: 5:n of the 256, 2:r:g:b, or
        // 2:cs:r:g:b with a colour space (often empty) first and maybe further values after.
        const std::size_t subs = last - i;
        auto sub = [&](std::size_t k) { return parameters[i + 1 + k]; };
        int colour = -1;
        if (subs >= 2 && sub(0) == 5) {
          colour = PaletteColourToPc(sub(1));
        } else if (subs == 4 && sub(0) == 2) {
          colour = Rgb(sub(1), sub(2), sub(3));
        } else if (subs >= 5 && sub(0) == 2) {
          colour = Rgb(sub(2), sub(3), sub(4));
        }
        if (colour >= 0) (n == 38 ? foreground_ : background_) = colour;
        i = last;
        continue;
      }
      i = last;
    }
    if (n == 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (n == 1 || n == 22) {
      bold_ = n == 1;
    } else if (n == 5 || n == 25) {
      blink_ = n == 5;
    } else if (n == 7 || n == 27) {
      reverse_ = n == 7;
    } else if (n >= 30 && n <= 37) {
      foreground_ = kPcAnsiSwap[n - 30];
    } else if (n == 39) {
      foreground_ = 7;
    } else if (n >= 40 && n <= 47) {
      background_ = kPcAnsiSwap[n - 40];
    } else if (n == 49) {
      background_ = 0;
    } else if (n >= 90 && n <= 97) {
      foreground_ = kPcAnsiSwap[n - 90] + 8;
    } else if (n >= 100 && n <= 107) {
      background_ = kPcAnsiSwap[n - 100] + 8;
    } else if ((n == 38 || n == 48) && i + 1 < count) {
      // The older form, with semicolons: the colour's values follow as parameters.
      int colour = -1;
      if (parameters[i + 1] == 5) {
        if (i + 2 < count) colour = PaletteColourToPc(parameters[i + 2]);
        i += 2;
      } else {
        if (parameters[i + 1] == 2 && i + 4 < count) {
          colour = Rgb(parameters[i + 2], parameters[i + 3], parameters[i + 4]);
        }
        i += 4;
      }
      if (colour >= 0) (n == 38 ? foreground_ : background_) = colour;
      while (i + 1 < count && parameters.joined(i + 1)) ++i;
    }
  }
}

// ESC [ 0 ; r ; g ; b t sets the background, ESC [ 1 ; r ; g ; b t the foreground, as 24-bit
// colours; other forms of t are a terminal's window operations.
void AnsiDecoder::trueColour() {
  if (parameters_.size() != 4 || parameters_[0] > 1) return;
  int colour = Rgb(parameters_[1], parameters_[2], parameters_[3]);
  (parameters_[0] == 1 ? foreground_ : background_) = colour;
}

// An erase in colours paints the cursor's row, which the picture then has; one in the colours a
// new row has changes nothing there.
void AnsiDecoder::reachRow(int64_t row) {
  if (row > grid_.rows() && attribute() != kDefaultAttribute) grow(row);
}

// The picture gets its rows down to `row`; past the largest drawing it is too large to read.
bool AnsiDecoder::grow(int64_t row) {
  if (row <= grid_.rows()) return true;
  if (row > Drawing::kMostRows) {
    tooLarge_ = ended_ = true;
    return false;
  }
  grid_.resize(grid_.columns(), static_cast<int>(row), Cell{kBlank, kDefaultAttribute});
  return true;
}

// Blanks in the current colours over the cells from one position to another, in reading order,
// both included; what lies outside the picture's rows is no matter.
void AnsiDecoder::erase(int64_t fromRow, int64_t fromColumn, int64_t toRow, int64_t toColumn) {
  const Cell blank{kBlank, attribute()};
  const int64_t columns = grid_.columns();
  for (int64_t row = std::max<int64_t>(fromRow, 1); row <= std::min<int64_t>(toRow, grid_.rows());
       ++row) {
    int64_t first = row == fromRow ? fromColumn : 1;
    int64_t last = std::min<int64_t>(row == toRow ? toColumn : columns, columns);
    for (int64_t column = std::max<int64_t>(first, 1); column <= last; ++column) {
      grid_.set(static_cast<int>(row), static_cast<int>(column), blank);
    }
  }
}

uint8_t AnsiDecoder::attribute() {
  int foreground = foreground_ | (bold_ ? 8 : 0);
  int background = background_;
  // Reversed, the hues change places and the foreground keeps its brightness.
  if (reverse_) {
    background = foreground & 7;
    foreground = background_ | (foreground & 8);
  }
  // A bright background is bit 7, which makes the picture one of iCE colours.
  if (background >= 8) ice_ = true;
  bool bit7 = blink_ || background >= 8;
  return static_cast<uint8_t>((bit7 ? 0x80 : 0) | (background & 7) << 4 | foreground);
}

void AnsiDecoder::put(uint8_t code) {
  if (wrapPending_) {
    ++row_;
    column_ = 1;
    wrapPending_ = false;
  }
  const Cell cell{code, attribute()};
  // A blank in the colours of a new row paints nothing there: the picture need not reach it.
  const bool shows = row_ <= grid_.rows() || !(code == kBlank && cell.attr == kDefaultAttribute);
  if (shows) {
    if (!grow(row_)) return;
    grid_.set(static_cast<int>(row_), static_cast<int>(column_), cell);
  }
  // A character in the last column wraps at once, as the PC's ANSI driver does; in a UTF-8
  // picture, made in a terminal, only when the next character comes, as terminals wrap, so a line
  // end right after the last column ends that row and adds no empty one.
  if (column_ == width_ && utf8_) {
    wrapPending_ = true;
  } else if (column_ == width_) {
    ++row_;
    column_ = 1;
  } else {
    ++column_;
  }
}

// --- The format.

namespace {

// Paints the picture from the file's start up to where its SAUCE record begins.
class AnsiFile final : public DrawingDecoder {
 public:
  explicit AnsiFile(const AnsiLayout& layout)
      : decoder_(layout),
        left_(layout.sauce ? layout.pictureSize : UINT64_MAX),
        record_(layout.record) {}

  Progress feed(std::string_view bytes) override {
    std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), left_));
    left_ -= n;
    const bool more = decoder_.feed(bytes.substr(0, n));
    if (decoder_.tooLarge()) return Progress::TooLarge;
    if (!more || left_ == 0) return Progress::Complete;
    return Progress::More;
  }
  Drawing finish() override {
    Drawing drawing = decoder_.takeDrawing();
    // The record's lines are rows of the picture too, blank ones included, as a save wrote them.
    if (record_ && record_->tInfo2 > drawing.rows() && record_->tInfo2 <= Drawing::kMostRows &&
        record_->dataType == kCharacterData) {
      drawing.resize(drawing.columns(), record_->tInfo2, Cell{kBlank, kDefaultAttribute});
    }
    drawing.shrinkToFit();
    drawing.properties = {decoder_.ice(), record_};
    return drawing;
  }
  std::vector<std::string> notices() const override { return decoder_.approximated().notices(); }

 private:
  AnsiDecoder decoder_;
  uint64_t left_;
  std::optional<SauceRecord> record_;
};

}  // namespace

bool SelectsAnsi(const FileGlance& file) {
  return file.colourSequences || SauceLayout(file.tail, file.size).sauce ||
         SgrWatch().feed(file.head);
}

std::unique_ptr<DrawingDecoder> AnsiFileDecoder(const FileGlance& file) {
  AnsiLayout layout = SauceLayout(file.tail, file.size);
  // Whether the picture is UTF-8 is told by the part of it that the first read gave.
  Utf8Watch utf8;
  utf8.feed(file.head.substr(
      0, static_cast<std::size_t>(std::min<uint64_t>(file.head.size(), layout.pictureSize))));
  layout.utf8 = utf8.utf8(layout.pictureSize) && !NamesAFont(layout);
  return std::make_unique<AnsiFile>(layout);
}

std::string EncodeAnsi(const Drawing& drawing, const EncodeContext& context) {
  return EncodeAnsiFile(drawing, context.today);
}

std::string ShowAnsi(const Drawing& drawing) {
  return EncodeAnsiText(drawing);
}

}  // namespace celbox
