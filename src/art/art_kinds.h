// Which of the art world's binary and BBS formats a file is: by its bytes first (a signature),
// then by its SAUCE record's type, then by its name's extension, then by the commands its text
// holds. ANSI art and text are none of these; the format table reads them.
#pragma once

#include <optional>
#include <string_view>

#include "art/art_image.h"

namespace celbox {

enum class ArtKind { kNone, kXBin, kBin, kArtworx, kIceDraw, kTundra, kPcBoard, kAvatar };

// `name` is the file's name (its extension is a hint), `file` its bytes (or as many of its first
// bytes as were read, with `size` the whole size and `sauce` its record).
ArtKind ArtKindOf(std::string_view name, std::string_view head, uint64_t size,
                  const std::optional<SauceRecord>& sauce);
// For a person: "XBin".
std::string_view ArtKindName(ArtKind kind);
// The reader of a kind (kNone has none: an error).
ArtRead ReadArt(ArtKind kind, std::string_view file);

// A name ends in `extension` (with its dot), in any case.
bool HasArtExtension(std::string_view name, std::string_view extension);

}  // namespace celbox
