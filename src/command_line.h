// The command line: the options in a table, in any order, with the checks of which go together.
#pragma once

#include <string>
#include <vector>

namespace celbox {

// What the program is asked to do. A mode is chosen by an option of its own (--window, --cat);
// the others belong to some modes only.
enum class RunMode {
  kTerminal,
  kWindow,
  kCat,
  kPicture,
  kSauce,
  kSauceSet,    // --sauce-set FIELD=VALUE... FILE: the assignments first, the file last
  kSauceStrip,  // --sauce-strip FILE
  kCheck,       // --check FILE...
};

struct Arguments {
  bool help = false;
  bool version = false;
  RunMode mode = RunMode::kTerminal;
  std::string colours = "auto";  // --color: always, never or auto
  int scale = 1;                 // --scale: a picture's pixels as squares of this side
  bool screen = false;           // --screen: the picture of the whole screen, not the drawing
  bool ice = false;              // --ice: a new drawing has iCE colours
  std::vector<std::string> files;
};

// False, with the message and the hint at --help written to standard error, when the arguments
// make no sense (the program then ends with status 2).
bool ParseCommandLine(int argc, char** argv, Arguments& args);

}  // namespace celbox
