// The options as a table: a new option is one row, with the modes it belongs to; the checks of
// which options go together follow from the rows.
#include "command_line.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "base/visible_text.h"

namespace celbox {

namespace {

constexpr const char* kTryHelp = "Try 'celbox --help' for more information.\n";

// kValue: "--name=VALUE" or "--name VALUE". kOptionalValue: "--name=VALUE" or "--name" alone,
// which is handed no value.
enum class Takes { kNothing, kValue, kOptionalValue };

constexpr unsigned ModeBit(RunMode mode) {
  return 1u << static_cast<unsigned>(mode);
}
constexpr unsigned kEditor = ModeBit(RunMode::kTerminal) | ModeBit(RunMode::kWindow);
constexpr unsigned kAnyMode = kEditor | ModeBit(RunMode::kCat) | ModeBit(RunMode::kPicture) |
                              ModeBit(RunMode::kSauce) | ModeBit(RunMode::kSauceSet) |
                              ModeBit(RunMode::kSauceStrip) | ModeBit(RunMode::kCheck);
// The largest --scale: a picture of 10,240 x 5,376 pixels.
constexpr int kLargestScale = 16;

struct Option {
  std::string_view name;  // the long form, "--cat"
  char letter;            // the short form ('h' for "-h"), or 0
  Takes takes;
  std::optional<RunMode> chooses;  // the mode the option selects, if it is one
  unsigned modes;                  // the modes it may be used in
  // Records the option; returns the complaint about a bad value, or an empty text.
  std::string (*apply)(Arguments& args, std::optional<std::string_view> value);
};

constexpr Option kOptions[] = {
    {"--help", 'h', Takes::kNothing, std::nullopt, kAnyMode,
     [](Arguments& args, std::optional<std::string_view>) {
       args.help = true;
       return std::string();
     }},
    {"--version", 'V', Takes::kNothing, std::nullopt, kAnyMode,
     [](Arguments& args, std::optional<std::string_view>) {
       args.version = true;
       return std::string();
     }},
    {"--window", 0, Takes::kNothing, RunMode::kWindow, ModeBit(RunMode::kWindow),
     [](Arguments&, std::optional<std::string_view>) { return std::string(); }},
    {"--cat", 0, Takes::kNothing, RunMode::kCat, ModeBit(RunMode::kCat),
     [](Arguments&, std::optional<std::string_view>) { return std::string(); }},
    {"--png", 0, Takes::kNothing, RunMode::kPicture, ModeBit(RunMode::kPicture),
     [](Arguments&, std::optional<std::string_view>) { return std::string(); }},
    {"--scale", 0, Takes::kValue, std::nullopt, ModeBit(RunMode::kPicture),
     [](Arguments& args, std::optional<std::string_view> value) {
       std::string_view digits = value.value_or("");
       int scale = 0;
       for (char c : digits) {
         if (c < '0' || c > '9' || scale > kLargestScale) {
           scale = 0;
           break;
         }
         scale = scale * 10 + (c - '0');
       }
       if (scale < 1 || scale > kLargestScale) {
         return "invalid argument '" + std::string(digits) + "' for '--scale' (a whole number " +
                "from 1 to " + std::to_string(kLargestScale) + ")";
       }
       args.scale = scale;
       return std::string();
     }},
    {"--screen", 0, Takes::kNothing, std::nullopt, ModeBit(RunMode::kPicture),
     [](Arguments& args, std::optional<std::string_view>) {
       args.screen = true;
       return std::string();
     }},
    {"--sauce", 0, Takes::kNothing, RunMode::kSauce, ModeBit(RunMode::kSauce),
     [](Arguments&, std::optional<std::string_view>) { return std::string(); }},
    {"--sauce-set", 0, Takes::kNothing, RunMode::kSauceSet, ModeBit(RunMode::kSauceSet),
     [](Arguments&, std::optional<std::string_view>) { return std::string(); }},
    {"--sauce-strip", 0, Takes::kNothing, RunMode::kSauceStrip, ModeBit(RunMode::kSauceStrip),
     [](Arguments&, std::optional<std::string_view>) { return std::string(); }},
    {"--check", 0, Takes::kNothing, RunMode::kCheck, ModeBit(RunMode::kCheck),
     [](Arguments&, std::optional<std::string_view>) { return std::string(); }},
    {"--ice", 0, Takes::kNothing, std::nullopt, kEditor,
     [](Arguments& args, std::optional<std::string_view>) {
       args.ice = true;
       return std::string();
     }},
    {"--color", 0, Takes::kOptionalValue, std::nullopt, ModeBit(RunMode::kCat),
     [](Arguments& args, std::optional<std::string_view> value) {
       args.colours = value.value_or("always");
       if (args.colours == "always" || args.colours == "never" || args.colours == "auto") {
         return std::string();
       }
       return "invalid argument '" + args.colours + "' for '--color'";
     }},
};

void Complain(const std::string& message) {
  // The message quotes the arguments: outside text.
  std::fprintf(stderr, "celbox: %s\n%s", VisibleText(message).c_str(), kTryHelp);
}

// The row of a long or short option as written, without any "=VALUE".
const Option* Find(std::string_view written) {
  for (const Option& option : kOptions) {
    if (written == option.name) return &option;
    if (option.letter != 0 && written.size() == 2 && written[0] == '-' &&
        written[1] == option.letter) {
      return &option;
    }
  }
  return nullptr;
}

// The mode-choosing options that allow `modes`, for the message about an option out of place.
std::string OptionsOfModes(unsigned modes) {
  std::string names;
  for (const Option& option : kOptions) {
    if (!option.chooses || (modes & ModeBit(*option.chooses)) == 0) continue;
    if (!names.empty()) names += " or ";
    names += "'" + std::string(option.name) + "'";
  }
  return names;
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, Arguments& args) {
  std::vector<const Option*> used;
  const Option* modeChooser = nullptr;
  std::string clash;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (!options || arg.size() < 2 || arg[0] != '-') {
      args.files.emplace_back(arg);
      continue;
    }
    std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const Option* option = Find(arg.substr(0, equals));
    if (option == nullptr ||
        (equals != std::string_view::npos && option->takes == Takes::kNothing)) {
      Complain("unknown option '" + std::string(arg) + "'");
      return false;
    }
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (option->takes == Takes::kValue) {
      if (i + 1 == argc) {
        Complain("option '" + std::string(option->name) + "' requires an argument");
        return false;
      }
      value = argv[++i];
    }
    if (std::string complaint = option->apply(args, value); !complaint.empty()) {
      Complain(complaint);
      return false;
    }
    if (option->chooses) {
      if (modeChooser == nullptr) modeChooser = option;
      if (modeChooser->chooses != option->chooses && clash.empty()) {
        clash = "options '" + std::string(modeChooser->name) + "' and '" +
                std::string(option->name) + "' cannot be used together";
      }
      args.mode = *modeChooser->chooses;
    }
    used.push_back(option);
  }
  // Asked for help or the version, nothing else is done: the rest need not fit together. A file
  // name beside --version, though, is a mistake the version would hide (celbox -V pic.cbx).
  if (args.help) return true;
  if (args.version) {
    if (args.files.empty()) return true;
    Complain("option '--version' takes no file name, but " + std::to_string(args.files.size()) +
             (args.files.size() == 1 ? " was given" : " were given"));
    return false;
  }

  if (!clash.empty()) {
    Complain(clash);
    return false;
  }
  for (const Option* option : used) {
    if ((option->modes & ModeBit(args.mode)) == 0) {
      // An option of the editor, which has no option of its own to name, clashes with the mode.
      if ((option->modes & ModeBit(RunMode::kTerminal)) != 0 && modeChooser != nullptr) {
        Complain("options '" + std::string(modeChooser->name) + "' and '" +
                 std::string(option->name) + "' cannot be used together");
        return false;
      }
      Complain("option '" + std::string(option->name) + "' needs " + OptionsOfModes(option->modes));
      return false;
    }
  }
  if ((args.mode == RunMode::kCat || args.mode == RunMode::kSauce ||
       args.mode == RunMode::kSauceStrip || args.mode == RunMode::kCheck) &&
      args.files.empty()) {
    Complain("option '" + std::string(modeChooser->name) + "' requires a file name");
    return false;
  }
  if (args.mode == RunMode::kSauceSet) {
    // FIELD=VALUE... FILE: the last is the file, every one before it an assignment.
    if (args.files.size() < 2) {
      Complain("option '--sauce-set' needs FIELD=VALUE and a file name");
      return false;
    }
    for (std::size_t i = 0; i + 1 < args.files.size(); ++i) {
      if (args.files[i].find('=') == std::string::npos) {
        Complain("'" + args.files[i] + "' is not FIELD=VALUE (the file name comes last)");
        return false;
      }
    }
  } else if (args.mode == RunMode::kPicture) {
    if (args.files.empty() || args.files.size() > 2) {
      Complain("option '--png' needs a drawing and at most the picture's name, but " +
               std::to_string(args.files.size()) + " file names were given");
      return false;
    }
  } else if (args.files.size() > 1 && args.mode != RunMode::kCheck) {
    Complain("one drawing at a time, but " + std::to_string(args.files.size()) +
             " file names were given");
    return false;
  }
  return true;
}

}  // namespace celbox
