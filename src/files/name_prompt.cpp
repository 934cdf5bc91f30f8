// The file-name prompt: a double-lined box over the bottom bar with a field of 32 characters on
// row 23.
#include "files/name_prompt.h"

#include <algorithm>

#include "base/text.h"
#include "files/file_names.h"
#include "screen/layout.h"
#include "screen/prompt.h"

namespace celbox {

namespace {

constexpr int kFieldRow = layout::kPaletteBottomRow;
constexpr int kFieldColumn = 29;
constexpr int kFieldWidth = 32;
constexpr int kBoxLeft = 18;
constexpr int kBoxRight = 61;
constexpr int kBoxInside = kBoxRight - kBoxLeft - 1;  // 42
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
// A name longer than this would not fit in the rest of the field's row.
constexpr std::size_t kLongestShown = kColumns + 1 - kFieldColumn;

// Blanks the field, writes the name into it and leaves it in view for half a second. A name too
// long for the row is cut to the field: written whole, it would go to row 24 and its line end
// would scroll the drawing page.
void ShowName(Program& p, const std::string& name) {
  Console& c = p.console;
  c.SetCursor(kFieldRow, kFieldColumn);
  c.WriteText(std::string(kFieldWidth, ' '));
  c.SetCursor(kFieldRow, kFieldColumn);
  c.WriteLine(name.size() > kLongestShown ? name.substr(0, kFieldWidth) : name);
  c.Delay(0.5);
}

// The box around the field, in yellow on blue; the field itself keeps what it shows.
void DrawNameBox(Program& p) {
  Console& c = p.console;
  const std::string edge(kBoxInside, static_cast<char>(205));
  c.SetColors(14, 1);
  c.SetCursor(22, kBoxLeft);
  c.WriteLine(OneChar(201) + edge + OneChar(187));
  c.SetCursorColumn(kBoxLeft);
  c.WriteText(OneChar(186) + "filename: ");
  c.SetCursorColumn(kBoxRight);
  c.WriteLine(OneChar(186));
  c.SetCursorColumn(kBoxLeft);
  c.WriteText(OneChar(200) + edge + OneChar(188));
}

void EraseLastTyped(Program& p) {
  Console& c = p.console;
  c.SetCursor(kFieldRow, kFieldColumn - 1 + static_cast<int>(p.typedName.size()));
  c.WriteLine("  ");  // the last character and the input cursor after it
  p.typedName.pop_back();
  c.SetCursor(kFieldRow, kFieldColumn);
  c.WriteText(p.typedName);
  ShowInputCursor(p);
}

void AppendTyped(Program& p, const std::string& key) {
  Console& c = p.console;
  if (p.typedName.empty()) {
    c.SetCursor(kFieldRow, kFieldColumn);
    c.WriteLine(std::string(12, ' '));
  }
  p.typedName += key;
  c.SetCursor(kFieldRow, kFieldColumn);
  c.WriteText(p.typedName);
  ShowInputCursor(p);
}

// Reads keys into typedName until Enter. A key that would not fit in the field is refused with
// the bell. False when Esc cancelled.
bool TypeName(Program& p) {
  Console& c = p.console;
  Console::TakingText typing(c);
  int typingColumn = kFieldColumn;
  for (;;) {
    c.SetCursor(kFieldRow, typingColumn);
    std::string key;
    int keyColumn = 0, keyRow = 0;
    WaitForKey(p, key, keyColumn, keyRow);
    if (ToolCancelled(p)) return false;
    int code = static_cast<uint8_t>(key[0]);
    if (code == kEnter) break;
    if (code == kBackspace) {
      if (!p.typedName.empty()) EraseLastTyped(p);
      continue;
    }
    if (p.typedName.size() + key.size() > static_cast<std::size_t>(kFieldWidth)) {
      c.WriteText("\a");
      continue;
    }
    AppendTyped(p, key);
    typingColumn = kFieldColumn + static_cast<int>(p.typedName.size());
  }
  return true;
}

}  // namespace

void PromptFileName(Program& p, std::string& name) {
  if (p.typedName.empty() && !p.commandLineName.empty()) p.typedName = p.commandLineName;
  name = p.typedName.empty() ? "MYFILE.CBX" : p.typedName;
  p.typedName.clear();

  for (;;) {
    ShowName(p, name);
    DrawNameBox(p);
    p.console.SetColors(15, 0);
    p.console.SetCursor(kFieldRow, kFieldColumn);
    if (!TypeName(p)) return;
    if (p.typedName.empty()) p.typedName = name;
    // "/" separates directories here as it does on the command line.
    std::replace(p.typedName.begin(), p.typedName.end(), '/', '\\');
    ValidateFileName(p.typedName);
    if (!p.typedName.empty()) break;
  }

  name = p.typedName;
  // The system's own name of the printer port: the plain text goes to the printer.
  if (name == "$lpt1") name = "lpt1";
  ShowName(p, name);
  p.toolRunning = true;
}

void ShowInputCursor(Program& p) {
  p.console.SetColor(23);
  p.console.WriteLine("_");
  p.console.SetColor(15);
}

}  // namespace celbox
