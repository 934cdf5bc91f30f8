#include "terminal/narrow_glyphs.h"

#include <string_view>

#include "base/cp437.h"

namespace celbox {

namespace {

// The box characters 179..218 by the line-drawing piece with the same arms: single and double
// lines look alike there.
constexpr std::string_view kBoxPieces = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

// Codes whose glyph neither Latin-1 nor the line-drawing set has, by the ASCII character that
// looks most like it; any code not listed is "?".
struct Nearest {
  uint8_t code;
  char ascii;
};
constexpr Nearest kNearest[] = {
    {1, 'o'},   {2, 'o'},   {3, 'v'},   {4, '*'},   {5, '*'},   {6, '*'},   {7, '*'},   {8, '*'},
    {9, 'o'},   {10, 'o'},  {11, 'o'},  {12, '+'},  {13, 'd'},  {14, 'd'},  {15, '*'},  {16, '>'},
    {17, '<'},  {18, '|'},  {19, '!'},  {22, '_'},  {23, '|'},  {24, '^'},  {25, 'v'},  {26, '>'},
    {27, '<'},  {28, 'L'},  {29, '-'},  {30, '^'},  {31, 'v'},  {127, '^'}, {158, 'P'}, {159, 'f'},
    {220, '#'}, {221, '#'}, {222, '#'}, {223, '#'}, {219, '#'}, {224, 'a'}, {226, 'G'}, {228, 'S'},
    {229, 's'}, {231, 't'}, {232, 'O'}, {233, 'O'}, {234, 'O'}, {235, 'd'}, {236, '8'}, {237, 'o'},
    {238, 'e'}, {239, 'n'}, {240, '='}, {244, '('}, {245, ')'}, {247, '~'}, {249, '.'}, {251, 'v'},
    {252, 'n'}, {254, '#'}, {169, '-'},
};

// The line-drawing set's own pieces beyond the boxes: the shades, degree, plus-minus, the two
// comparisons and pi.
struct Special {
  uint8_t code;
  char piece;
};
constexpr Special kSpecials[] = {{176, 'a'}, {177, 'a'}, {178, 'a'},
                                 {242, 'z'}, {243, 'y'}, {227, '{'}};

}  // namespace

NarrowGlyph NarrowGlyphOf(uint8_t code) {
  if (code >= 179 && code <= 218) return {kBoxPieces[code - 179], true};
  for (const Special& s : kSpecials) {
    if (s.code == code) return {s.piece, true};
  }
  char32_t glyph = Cp437ToUnicode(code);
  if (glyph == 0) return {' ', false};
  if ((glyph >= 0x20 && glyph < 0x7F) || (glyph >= 0xA0 && glyph <= 0xFF)) {
    return {static_cast<char>(glyph), false};
  }
  for (const Nearest& n : kNearest) {
    if (n.code == code) return {n.ascii, false};
  }
  return {'?', false};
}

}  // namespace celbox
