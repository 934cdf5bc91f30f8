// The XBin reader on any bytes (see art_fuzz.h), and a picture read written and read again.
#include "art/xbin.h"
#include "art_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace celbox;
  using fuzzing::Check;
  const ArtRead read = ReadXBin(fuzzing::Bytes(data, size));
  const ArtImage* image = fuzzing::CheckArtRead(read);
  if (image == nullptr || image->height == 0) return 0;
  const std::string file = WriteXBin(*image, "20270105");
  const ArtRead back = ReadXBin(file);
  Check(back.image.has_value() && back.notices.empty(), "a written XBin does not read cleanly");
  Check(back.image->cells == image->cells, "a written XBin reads back other cells");
  Check(back.image->font == image->font && back.image->palette == image->palette &&
            back.image->ice == image->ice,
        "a written XBin loses its font, palette or colour mode");
  Check(XBinSizeFinding(SplitSauce(file).art).empty(), "a written XBin disagrees with its size");
  return 0;
}
