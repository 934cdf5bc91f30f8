// The rescue file: written by the program's own way out, never inside a signal handler, with the
// same safe save as F5 but never over an existing file.
#include "files/rescue.h"

#include <string>
#include <vector>

#include "art/formats.h"
#include "base/failure.h"
#include "files/dos_shell.h"

namespace celbox {

namespace {

constexpr int kMostTries = 100;

// The name of the rescue file and what goes into it.
struct RescueFormat {
  std::string base;       // RESCUE, then RESCUE1, RESCUE2, ...
  std::string extension;  // with its dot
  std::string contents;
};

// A drawing in colour goes into a format that keeps the colours too.
RescueFormat ChooseRescueFormat(const Drawing& drawing, CalendarDate today) {
  const DrawingFormat& format = FormatForKeeping(drawing);
  return {"RESCUE", std::string(format.extension), format.encode(drawing, {today})};
}

// Writes the file in one Linux directory ("" for the current one) by its own short names, so that
// no alias of the directory is worked out: the Linux path written, or "" when the directory takes
// none.
std::string WriteIn(Program& p, const std::string& hostDirectory, const RescueFormat& format) {
  std::vector<std::string> names;
  for (int n = 0; n < kMostTries; ++n) {
    names.push_back(format.base + (n == 0 ? "" : std::to_string(n)) + format.extension);
  }
  // A file that takes the name chosen while this one is written: the directory is looked at
  // again, and the next free name taken.
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      std::string name;
      std::unique_ptr<FileStream> file = p.files.openNewByShortName(hostDirectory, names, name);
      file->write(format.contents);
      file->close();
      return hostDirectory.empty() ? name : hostDirectory + "/" + name;
    } catch (const Failure& failure) {
      // A name that is taken, also by a link that may not be followed (planted by another user
      // in a shared directory), leaves the next numbers to try in the same place.
      int number = failure.number();
      if (number != failures::kFileExists && number != failures::kAccessError) return "";
    }
  }
  return "";
}

// For the line that says the drawing is lost: the places a rescue file was tried in.
std::string WhereItTried(const std::string& home) {
  if (home.starts_with('/')) return "neither the current directory nor " + home + " takes a file";
  if (home.empty()) return "the current directory takes no file, and HOME is not set";
  return "the current directory takes no file, and HOME (" + home + ") is not an absolute path";
}

}  // namespace

void NoteDrawingKept(Program& p) {
  p.drawingAsKept = p.drawing;
}

void WriteRescueFile(Program& p) {
  try {
    Drawing drawing = p.drawingToRescue ? *p.drawingToRescue : DrawingToKeep(p);
    drawing.properties = p.drawing.properties;
    if (drawing.sameCells(p.drawingAsKept) || p.endChosen) return;
    RescueFormat format = ChooseRescueFormat(drawing, p.display.today());
    std::string written = WriteIn(p, "", format);
    std::string home = ReadEnvironment(p.environment, "HOME");
    if (written.empty() && home.starts_with('/')) written = WriteIn(p, home, format);
    if (written.empty()) {
      p.rescueNotice = "celbox: the drawing could not be kept: " + WhereItTried(home);
      return;
    }
    p.drawingAsKept = drawing;
    p.rescueNotice = "celbox: the unsaved drawing was written to " + written;
  } catch (const std::exception&) {
    // No memory or no file: the program ends all the same.
  }
}

}  // namespace celbox
