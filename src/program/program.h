// The one program object: the console, the mouse driver, the hot-key table and every
// program-wide variable. No mutable globals: a test builds a fresh Program per case.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/mouse_driver.h"
#include "ports/command_shell.h"
#include "ports/display.h"
#include "ports/files.h"
#include "art/drawing.h"
#include "program/drawing_cover.h"
#include "program/drawing_view.h"
#include "program/hot_keys.h"
#include "program/undo_history.h"

namespace celbox {

inline constexpr int kShellPage = 0;
inline constexpr int kDrawingPage = 1;
inline constexpr int kHelpPage = 2;

// Binding numbers of the program's hot keys.
namespace binding {
inline constexpr int kF1 = 1, kF2 = 2, kF3 = 3, kF5 = 5, kF9 = 9, kF10 = 10;
inline constexpr int kEscCaps = 15, kCapsLock = 16, kNumLock = 17, kScrollLock = 18, kEsc = 19;
inline constexpr int kAltB = 20, kAltC = 21, kAltM = 22, kAltT = 23;
inline constexpr int kCtrlZ = 24, kCtrlY = 25, kCtrlShiftZ = 26;
inline constexpr int kAltF = 32, kAltL = 33, kAltR = 34, kAltE = 35, kAltH = 36;
inline constexpr int kAltS = 37;
}  // namespace binding

// The end of the program travels to main as this exception, so that every way out restores the
// terminal and a test can run the program to its end.
struct ProgramExit {
  int status = 0;
};

// What the program runs on, composed by main (or a test): the display with input and clock, the
// files with the printer, the command shell, and the environment the program was started with.
struct Ports {
  Display& display;
  Files& files;
  CommandShell& shell;
  std::vector<std::string> environment;
};

// The keys that move the page over a drawing larger than it (PgUp, PgDn, Ctrl-Home, Ctrl-End):
// none of them is bound where the page moves, and where a dialog reads keys they stay its own.
enum class PageKey : uint8_t { None, PageUp, PageDown, PageLeft, PageRight, Top, End };

struct Program {
  explicit Program(Ports ports);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Display& display;
  Files& files;
  CommandShell& shell;
  Console console;
  MouseDriver mouse;
  HotKeyTable hotKeys;
  // The drawing, shown on the drawing page through the view; the history keeps its changes.
  Drawing drawing;
  DrawingView view;
  UndoHistory history;

  // Program-wide state. The names of the original design are given where they differ only in
  // case, with its flags' values: -1 for true, 0 for false.
  std::string currentChar;      // CurrentChar: "" or one character
  int currentColor = 0;         // CurrentColor
  std::string commandLineName;  // CommandLineName: the file to load, as the prompt offers it
  // The text that follows the program's name on its command line, as given.
  std::string commandLine;
  // A tool or dialog started by a hot key runs (ModeActive: -1 true, 0 false). Esc clears it to
  // cancel the tool, and so does the end of a tool started inside it; a tool's waiting loop asks
  // ToolCancelled once a pass.
  bool toolRunning = false;
  // The pointer where the drawing loop last read it: in the mouse driver's pixels (PointerX,
  // PointerY; 8 x 8 a cell) and as the cell that holds it (PointerColumn, PointerRow).
  int pointerPixelX = 0, pointerPixelY = 0;
  int pointerColumn = 0, pointerRow = 0;
  bool leftDown = false, rightDown = false;  // LeftDown, RightDown: the buttons held
  bool lowHalfPalette = false;               // LowHalfPalette: the palette shows codes 1..127
  bool bannerShown = false;                  // BannerShown: written once, at start-up
  bool moveRequested = false;                // MoveRequested: Alt-M, not Alt-C, runs
  bool halfBlocks = false;                   // Alt-H: the buttons paint half-cell dots
  bool printRequested = false;               // PrintRequested: the File menu's Print runs
  std::string typedName;                     // TypedName: the file-name field's text

  // New drawings (at start and F10) have iCE colours: the command line asked for them.
  bool newDrawingsIce = false;

  // The one file channel shared by save, print and retrieve.
  std::unique_ptr<FileStream> channel;
  // The program's own copy of the environment (NAME=value), handed to the command shell.
  std::vector<std::string> environment;

  // Error recovery state.
  bool recoveryInstalled = false;
  bool recoveryHandling = false;

  // The drawing's cells as they were at start-up or last saved or loaded: a drawing that differs
  // from them when the program is ended from outside is kept in a rescue file. (What the file
  // last retrieved told about the drawing beside its cells, drawing.properties, is set through
  // SetDrawingProperties, which also shows its colour mode.)
  Drawing drawingAsKept;
  // The drawing the rescue file keeps in place of the screen's: as it was when an unrecoverable
  // failure's report or an abandoned retrieve's painting began to cover it.
  std::optional<Drawing> drawingToRescue;
  // Cells shown over the drawing for a while, which the rescue file leaves out (CoverOnDrawing).
  std::vector<DrawingCover> drawingCovers;
  // The user answered that the program is to end: the drawing is given up.
  bool endChosen = false;
  // The line for standard error, once the terminal is given back, that names the rescue file.
  std::string rescueNotice;
  // What the last retrieve or save told the user beside its work (ShowFileNotices).
  std::vector<std::string> fileNotices;
  // The display draws a drawing's own font (the window); elsewhere a retrieve says, once, where
  // a file's font shows.
  bool displayShowsFonts = false;
  // Why the last file was refused (Refusable), said by the error recovery after its notice.
  std::string refusalReason;
  bool fontNoticeGiven = false;
  // The signal that ended the program from outside; 0 when none did.
  int endSignal = 0;

  // The page keys are taken while the handlers running are this many (the loop that moves the
  // page set it; -1: none does), and wait here for it.
  static constexpr std::size_t kMostPageKeys = 64;
  int pageKeysLevel = -1;
  std::vector<PageKey> pageKeys;

  // Hot keys are serviced only once the mouse check has passed.
  bool mouseChecked = false;
  // Set when the program ends: from then on no key is taken by the hot-key table.
  bool keyHookRemoved = false;
};

// The one test by which a running tool learns of a cancel: true once Esc has cancelled it, or a
// tool started inside it has ended. Each waiting loop of a tool or dialog asks it once a pass
// and gives up when it is true.
inline bool ToolCancelled(const Program& p) {
  return !p.toolRunning;
}

// The one place where hot-key handlers run. The console calls it at the start of each of its and
// the mouse driver's operations (once the mouse check has passed): it runs at most one due
// handler right there, nested inside whatever step of the drawing loop, a tool or another
// handler made that call, and returns whether a handler is still due, so that no wait for input
// begins before the next operation runs it.
bool RunDueHotKeyHandler(Program& p);

PageKey PageKeyOf(const KeyEvent& key);
// The key taker's first look: a page key pressed while the loop that moves the page runs (no
// handler above it) is taken and kept for that loop.
bool TakePageKey(Program& p, const KeyEvent& key);

// The drawing's properties, and its colour mode shown on the screen.
void SetDrawingProperties(Program& p, DrawingProperties properties);
// A drawing of its own begins (F10): no record, and the colour mode new drawings have.
void StartNewDrawingProperties(Program& p);

}  // namespace celbox
