// The tundra reader on any bytes: see art_fuzz.h.
#include "art/tundra.h"
#include "art_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  celbox::fuzzing::CheckArtRead(celbox::ReadTundra(celbox::fuzzing::Bytes(data, size)));
  return 0;
}
