// RetrieveDrawing: a drawing file, or any text file, into rows 1 to 21; and the start-up load of
// the file named on the command line.
#include "files/retrieve.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/text.h"
#include "console/colors.h"
#include "files/ansi.h"
#include "files/file_menu.h"
#include "files/file_names.h"
#include "files/rescue.h"
#include "files/save.h"
#include "screen/bottom_bar.h"

namespace celbox {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kEndMark = 26;  // Ctrl-Z: with only more of them after it, the end of the text
constexpr char kNul = 0;
constexpr int kFileNotFound = 53;
constexpr std::size_t kUtf8Longest = 4;  // bytes of one character

// How a text file's lines end and what its bytes are, from a first reading.
struct TextForm {
  bool lfLines = false;  // its first line end is a lone LF: a Linux text file
  bool utf8 = false;     // a Linux text file that is valid UTF-8
};

// Learns the text form from the bytes fed to it, in pieces of any size.
class TextScanner {
 public:
  void feed(std::string_view bytes) {
    for (char byte : bytes) {
      if (crLines_) return;  // read as before: its bytes need no look
      if (!lineEndSeen_ && (byte == kCr || byte == kLf)) {
        lineEndSeen_ = true;
        lfLines_ = byte == kLf;
        crLines_ = !lfLines_;
      }
      if (decoder_.feed(static_cast<uint8_t>(byte)) == Utf8Decoder::kMalformed) valid_ = false;
    }
  }
  TextForm form() const { return {lfLines_, lfLines_ && valid_ && !decoder_.midCharacter()}; }

 private:
  bool lineEndSeen_ = false;
  bool lfLines_ = false;
  bool crLines_ = false;
  bool valid_ = true;
  Utf8Decoder decoder_;
};

// Reads the channel in chunks, so that a line of any length costs no more memory than the 80
// characters a row keeps.
class LineReader {
 public:
  LineReader(FileStream& in, TextForm form) : in_(in), form_(form) {}

  // No byte is left but end marks.
  bool atEnd() {
    char byte;
    return !peek(byte);
  }

  // The next line, of which the first `keep` characters are kept, up to its line end or the end
  // of the file. A CR ends it, together with an LF right after it; an LF after anything but a CR
  // is a character, and so is a CR right after such an LF. In a Linux text file an LF ends it
  // (a CR right before that LF goes with it), and UTF-8 is decoded.
  std::string readLine(std::size_t keep) {
    std::string line;
    const std::size_t keepBytes = form_.utf8 ? keep * kUtf8Longest : keep;
    bool afterLoneLf = false;
    char byte;
    while (next(byte)) {
      if (form_.lfLines) {
        if (byte == kLf) break;
        char lf;
        if (byte == kCr && peek(lf) && lf == kLf) continue;
      } else if (byte == kCr && !afterLoneLf) {
        char lf;
        if (peek(lf) && lf == kLf) next(lf);
        break;
      }
      afterLoneLf = byte == kLf;
      if (line.size() < keepBytes) line += byte;
    }
    if (!form_.utf8) return line;
    std::string decoded;
    Utf8ToCp437(line, decoded);  // a character cut off at keepBytes lies beyond `keep` anyway
    decoded.resize(std::min(decoded.size(), keep));
    return decoded;
  }

 private:
  // The next byte that is not a NUL (dropped) and not an end mark with only end marks after it.
  bool peek(char& byte) {
    for (;;) {
      if (marks_ > 0) {
        byte = kEndMark;
        return true;
      }
      if (!fill()) return false;
      if (buffer_[pos_] == kEndMark) {
        if (!countMarks()) return false;
        continue;
      }
      if (buffer_[pos_] != kNul) break;
      ++pos_;
    }
    byte = buffer_[pos_];
    return true;
  }
  bool next(char& byte) {
    if (!peek(byte)) return false;
    if (marks_ > 0) {
      --marks_;
    } else {
      ++pos_;
    }
    return true;
  }
  // At least one byte in the buffer; false at the end of the file.
  bool fill() {
    if (pos_ < size_) return true;
    if (ended_) return false;
    size_ = in_.read(buffer_.data(), buffer_.size());
    pos_ = 0;
    ended_ = size_ == 0;
    return !ended_;
  }
  // Takes the run of end marks at pos_: characters when anything follows them (marks_), else
  // the end of the file (false).
  bool countMarks() {
    std::size_t run = 0;
    while (fill() && buffer_[pos_] == kEndMark) {
      ++run;
      ++pos_;
    }
    if (ended_) return false;
    marks_ = run;
    return true;
  }

  FileStream& in_;
  const TextForm form_;
  std::array<char, 4096> buffer_{};
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  std::size_t marks_ = 0;  // end marks that turned out to be characters, still to be read
};

DrawingGrid ReadGrid(FileStream& in, TextForm form) {
  DrawingGrid grid;
  LineReader reader(in, form);
  for (auto& row : grid) {
    row.fill(' ');
    if (reader.atEnd()) continue;
    std::string line = reader.readLine(row.size());
    for (std::size_t i = 0; i < line.size(); ++i) row[i] = static_cast<uint8_t>(line[i]);
  }
  return grid;
}

// Every cell of rows 1 to 21 in its own colours; the colours in force stay as they were. Codes
// that the screen would act on instead of showing (the bell, the cursor moves) paint blank.
void PaintColourDrawing(Program& p, const ColourGrid& grid) {
  int foreground = p.console.foreground();
  int background = p.console.background();
  p.console.ClearScreen();
  for (int row = 1; row <= 21; ++row) {
    for (int column = 1; column <= 80; ++column) {
      Cell cell = grid[row - 1][column - 1];
      bool acts =
          cell.ch == 7 || (cell.ch >= 9 && cell.ch <= 13) || (cell.ch >= 28 && cell.ch <= 31);
      p.console.SetColors(ForegroundOf(cell.attr), BackgroundOf(cell.attr));
      p.console.SetCursor(row, column);
      p.console.WriteLine(OneChar(acts ? ' ' : cell.ch));
    }
  }
  p.console.SetColors(foreground, background);
}

}  // namespace

LoadedDrawing ReadDrawingFile(const std::string& name, const FileOpener& open,
                              std::unique_ptr<FileStream>& channel) {
  // One pass tells the file's kind and form; the file is then read again from its start.
  channel = open();
  AnsiScanner ansi;
  TextScanner text;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = channel->read(buffer.data(), buffer.size())) != 0;) {
    ansi.feed({buffer.data(), n});
    text.feed({buffer.data(), n});
  }
  AnsiLayout layout = ansi.layout();
  channel = open();
  LoadedDrawing drawing;
  drawing.ansi = IsAnsiName(name) || layout.sauce || layout.sgr;
  if (drawing.ansi) {
    drawing.cells = ReadAnsi(*channel, layout);
    return drawing;
  }
  TextForm form = text.form();
  DrawingGrid grid = ReadGrid(*channel, form);
  for (std::size_t row = 0; row < grid.size(); ++row) {
    for (std::size_t column = 0; column < grid[row].size(); ++column) {
      drawing.cells[row][column] = Cell{grid[row][column], 0x0F};
    }
  }
  return drawing;
}

void RetrieveDrawing(Program& p) {
  if (p.channel) p.channel->close();
  p.channel.reset();

  std::string name;
  if (p.ModeActive != 0) {
    PromptFileName(p, name);
  } else {
    p.ModeActive = -1;
    name = p.CommandLineName;
  }
  if (p.ModeActive != -1) return;

  // The file's code 7s are painted as text: one bell per frame is enough.
  struct BellsLimited {
    explicit BellsLimited(Console& c) : console(c) { console.limitBellsToOnePerFrame(true); }
    ~BellsLimited() { console.limitBellsToOnePerFrame(false); }
    Console& console;
  } bells(p.console);
  LoadedDrawing drawing = ReadDrawingFile(
      name, [&] { return p.files.openForInput(name); }, p.channel);
  UndoStep step(p.history);
  OnDrawingPage(p, [&] {
    if (drawing.ansi) {
      PaintColourDrawing(p, drawing.cells);
    } else {
      RepaintDrawing(p, CharactersOf(drawing.cells));
    }
  });
  NoteDrawingKept(p);
}

void LoadCommandLineFile(Program& p) {
  if (!p.CommandLineName.empty()) {
    ValidateFileName(p.CommandLineName);
    // A name the rules refuse is said as a missing file is, not passed over in silence.
    if (p.CommandLineName.empty()) throw Failure(kFileNotFound);
    RetrieveDrawing(p);
    DrawBottomBar(p);
  }
  p.ModeActive = 0;
}

}  // namespace celbox
