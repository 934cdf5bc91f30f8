// What a drawing format is: how a name or a file's bytes select it, how a file of it is decoded
// into a drawing and how a drawing is encoded into it. The formats themselves are in the table of
// files/formats.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "art/drawing.h"
#include "ports/display.h"

namespace celbox {

// What the selection sees of a file before it is decoded.
struct FileGlance {
  std::string_view name;  // the DOS name it was opened by
  std::string_view head;  // its first bytes, as many as the first read gave
  std::string_view tail;  // its last bytes, up to kTailBytes; all of it for a small file
  uint64_t size = 0;      // its size in bytes when it was opened
  // Its bytes hold an escape sequence that sets colours, also beyond the head.
  bool colourSequences = false;
};

// The bytes at the end of a file that the selection and the decoders may look at: room for the
// largest record a format keeps there.
inline constexpr std::size_t kTailBytes = 128 + 5 + 255 * 64;

// Turns a file's bytes, fed in order in pieces of any size, into a drawing.
class DrawingDecoder {
 public:
  enum class Progress {
    More,         // feed the rest
    Complete,     // the picture has ended: later bytes change nothing
    OtherFormat,  // the bytes are of a format other than this one's after all (colours)
    TooLarge,     // the picture needs more than the largest drawing: it is not read in part
  };
  virtual ~DrawingDecoder() = default;
  virtual Progress feed(std::string_view bytes) = 0;
  // The drawing of the bytes fed, at the end of the file or once Complete.
  virtual Drawing finish() = 0;
  // What the user should hear of the file read, once finished.
  virtual std::vector<std::string> notices() const { return {}; }
};

// What an encoder may need beside the drawing.
struct EncodeContext {
  CalendarDate today;
};

struct DrawingFormat {
  std::string_view name;       // for a person: "ANSI art"
  std::string_view extension;  // of the files a save or the rescue makes, with its dot
  bool keepsColours;           // false: the drawing is shown and saved in bright white on black
  // The name alone selects the format (a retrieve, a save); null when no name does.
  bool (*namedBy)(std::string_view dosName);
  // The bytes select it, when no name did; tried in the table's order.
  bool (*selectedBy)(const FileGlance& file);
  std::unique_ptr<DrawingDecoder> (*decoder)(const FileGlance& file);
  // The file's bytes (null for a format that is only read: no name saves in it), and the drawing
  // as text for a terminal (--cat): UTF-8 and, where the format keeps colours, SGR sequences.
  std::string (*encode)(const Drawing& drawing, const EncodeContext& context);
  std::string (*show)(const Drawing& drawing);
};

}  // namespace celbox
