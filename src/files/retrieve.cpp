// RetrieveDrawing: a drawing file, or any text file, into rows 1 to 21; and the start-up load of
// the file named on the command line.
#include "files/retrieve.h"

#include <array>
#include <string>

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
constexpr char kEndOfFile = 26;  // Ctrl-Z: the end of the text, whatever follows
constexpr char kNul = 0;

// Reads the channel in chunks, so that a line of any length costs no more memory than the 80
// characters a row keeps.
class LineReader {
 public:
  explicit LineReader(FileStream& in) : in_(in) {}

  // No byte is left, or the next one is Ctrl-Z.
  bool atEnd() {
    char byte;
    return !peek(byte);
  }

  // The next line, of which the first `keep` characters are kept: up to a CR (which ends the
  // line, together with an LF right after it) or the end of the file. An LF after anything but
  // a CR is a character, and so is a CR right after such an LF.
  std::string readLine(std::size_t keep) {
    std::string line;
    bool afterLoneLf = false;
    char byte;
    while (next(byte)) {
      if (byte == kCr && !afterLoneLf) {
        char lf;
        if (peek(lf) && lf == kLf) next(lf);
        break;
      }
      afterLoneLf = byte == kLf;
      if (line.size() < keep) line += byte;
    }
    return line;
  }

 private:
  // The next byte that is neither a NUL (dropped) nor at or past the end of the file.
  bool peek(char& byte) {
    for (;;) {
      if (pos_ == size_) {
        if (ended_) return false;
        size_ = in_.read(buffer_.data(), buffer_.size());
        pos_ = 0;
        if (size_ == 0) ended_ = true;
        continue;
      }
      if (buffer_[pos_] == kEndOfFile) ended_ = true;
      if (ended_) {
        pos_ = size_;
        return false;
      }
      if (buffer_[pos_] != kNul) break;
      ++pos_;
    }
    byte = buffer_[pos_];
    return true;
  }
  bool next(char& byte) {
    if (!peek(byte)) return false;
    ++pos_;
    return true;
  }

  FileStream& in_;
  std::array<char, 4096> buffer_{};
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};

DrawingGrid ReadGrid(FileStream& in) {
  DrawingGrid grid;
  LineReader reader(in);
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
  channel = open();
  // A first pass tells the file's kind; the file is then read again from its start.
  AnsiLayout layout = ScanAnsi(*channel);
  channel = open();
  LoadedDrawing drawing;
  drawing.ansi = IsAnsiName(name) || layout.sauce || layout.sgr;
  if (drawing.ansi) {
    drawing.cells = ReadAnsi(*channel, layout);
    return drawing;
  }
  DrawingGrid grid = ReadGrid(*channel);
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

  LoadedDrawing drawing = ReadDrawingFile(
      name, [&] { return p.files.openForInput(name); }, p.channel);
  UndoStep step(p.history);
  if (drawing.ansi) {
    PaintColourDrawing(p, drawing.cells);
  } else {
    RepaintDrawing(p, CharactersOf(drawing.cells));
  }
  NoteDrawingKept(p);
}

void LoadCommandLineFile(Program& p) {
  if (!p.CommandLineName.empty()) {
    ValidateFileName(p.CommandLineName);
    if (!p.CommandLineName.empty()) {
      RetrieveDrawing(p);
      DrawBottomBar(p);
    }
  }
  p.ModeActive = 0;
}

}  // namespace celbox
