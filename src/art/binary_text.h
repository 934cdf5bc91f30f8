// BIN: a raw copy of text-mode memory, a character and an attribute a cell, row after row, with
// no header; its width is in its SAUCE record (FileType is half of it), else 160 columns.
#pragma once

#include <string>
#include <string_view>

#include "art/art_image.h"

namespace celbox {

// Without a record, the width every reader assumes.
inline constexpr int kBinDefaultWidth = 160;
// FileType is a byte: the widest BIN a record can describe.
inline constexpr int kBinMostColumns = 2 * 255;

// The width the record gives a BIN (160 when it gives none).
int BinWidth(const std::optional<SauceRecord>& sauce);
ArtRead ReadBin(std::string_view file);
// The file with its record dated `date`: an odd width gets a blank column at the right, which
// `widened` then says; empty, with `error` set, for a picture wider than a record can describe.
std::string WriteBin(const ArtImage& image, std::string_view date, bool& widened,
                     std::string& error);

}  // namespace celbox
