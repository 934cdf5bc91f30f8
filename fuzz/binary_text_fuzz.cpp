// The BIN reader on any bytes (see art_fuzz.h), and a picture read written and read again.
#include "art/binary_text.h"
#include "art_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace celbox;
  using fuzzing::Check;
  const ArtRead read = ReadBin(fuzzing::Bytes(data, size));
  const ArtImage* image = fuzzing::CheckArtRead(read);
  if (image == nullptr || image->height == 0 || image->width > kBinMostColumns) return 0;
  bool widened = false;
  std::string error;
  const std::string file = WriteBin(*image, "20270105", widened, error);
  Check(error.empty(), "a BIN read cannot be written");
  const ArtRead back = ReadBin(file);
  Check(back.image.has_value() && back.notices.empty(), "a written BIN does not read cleanly");
  Check(back.image->width == image->width + (widened ? 1 : 0), "a written BIN changes width");
  for (int row = 0; row < image->height; ++row) {
    for (int column = 0; column < image->width; ++column) {
      Check(back.image->at(row, column) == image->at(row, column), "a written BIN changes a cell");
    }
  }
  Check(back.image->ice == image->ice, "a written BIN changes its colour mode");
  return 0;
}
