// The ADF reader on any bytes (see art_fuzz.h), and a picture read written and read again.
#include "art/artworx.h"
#include "art_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace celbox;
  using fuzzing::Check;
  const ArtRead read = ReadArtworx(fuzzing::Bytes(data, size));
  const ArtImage* image = fuzzing::CheckArtRead(read);
  if (image == nullptr || image->height == 0) return 0;
  // Every picture its reader makes, the writer can hold.
  std::string error;
  const std::string file = WriteArtworx(*image, "20270105", error);
  Check(error.empty(), "a picture read cannot be written");
  const ArtRead back = ReadArtworx(file);
  Check(back.image.has_value() && back.notices.empty(), "a written ADF does not read cleanly");
  Check(back.image->width == image->width && back.image->cells == image->cells,
        "a written ADF reads back other cells");
  Check(back.image->font == image->font && back.image->palette == image->palette &&
            back.image->ice == image->ice,
        "a written ADF loses its font, palette or colour mode");
  return 0;
}
