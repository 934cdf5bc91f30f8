// The TundraDraw reader on any bytes (see art_fuzz.h), and a picture read written and read again:
// its reader numbers the colours anew, so the characters and the colours shown must come back.
#include "art/tundra.h"
#include "art_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace celbox;
  using fuzzing::Check;
  const ArtRead read = ReadTundra(fuzzing::Bytes(data, size));
  const ArtImage* image = fuzzing::CheckArtRead(read);
  if (image == nullptr || image->height == 0) return 0;
  std::string error;
  const std::string file = WriteTundra(*image, "20270105", error);
  Check(error.empty(), "a picture read cannot be written");
  const ArtRead back = ReadTundra(file);
  Check(back.image.has_value() && back.notices.empty(), "a written TundraDraw does not read cleanly");
  Check(back.image->width == image->width && back.image->height == image->height,
        "a written TundraDraw reads back another size");
  for (std::size_t i = 0; i < image->cells.size(); ++i) {
    const Cell want = image->cells[i];
    const Cell got = back.image->cells[i];
    Check(got.ch == want.ch &&
              (*back.image->palette)[got.attr & 15] == (*image->palette)[want.attr & 15] &&
              (*back.image->palette)[got.attr >> 4] == (*image->palette)[want.attr >> 4],
          "a written TundraDraw reads back other cells");
  }
  return 0;
}
