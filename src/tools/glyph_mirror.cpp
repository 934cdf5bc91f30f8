#include "tools/glyph_mirror.h"

#include <array>
#include <optional>
#include <utility>

#include "tools/line_pieces.h"

namespace celbox {

namespace {

using Pair = std::pair<uint8_t, uint8_t>;
using Table = std::array<uint8_t, 256>;

// The glyphs beside the line pieces that have a partner in the mirror.
constexpr Pair kLeftRight[] = {
    {'(', ')'}, {'<', '>'}, {'[', ']'}, {'{', '}'}, {'/', '\\'}, {16, 17},  // ► ◄
    {26, 27},                                                               // → ←
    {174, 175},                                                             // « »
    {169, 170},                                                             // ⌐ ¬
    {221, 222},                                                             // ▌ ▐
    {242, 243},                                                             // ≥ ≤
};
constexpr Pair kTopBottom[] = {
    {'/', '\\'},
    {24, 25},    // ↑ ↓
    {30, 31},    // ▲ ▼
    {220, 223},  // ▄ ▀
};

// A line piece's partner is the piece with its arms swapped.
template <typename Swap, std::size_t N>
Table MakeTable(const Pair (&pairs)[N], Swap swap) {
  Table table{};
  for (int code = 0; code < 256; ++code) table[code] = static_cast<uint8_t>(code);
  for (int code = 0; code < 256; ++code) {
    if (std::optional<Arms> arms = ArmsOf(static_cast<uint8_t>(code))) {
      table[code] = PieceWith(swap(*arms)).value_or(static_cast<uint8_t>(code));
    }
  }
  for (const Pair& pair : pairs) {
    table[pair.first] = pair.second;
    table[pair.second] = pair.first;
  }
  return table;
}

const Table& LeftRightTable() {
  static const Table table = MakeTable(kLeftRight, [](Arms a) {
    std::swap(a.left, a.right);
    return a;
  });
  return table;
}

const Table& TopBottomTable() {
  static const Table table = MakeTable(kTopBottom, [](Arms a) {
    std::swap(a.up, a.down);
    return a;
  });
  return table;
}

}  // namespace

uint8_t MirrorLeftRight(uint8_t code) {
  return LeftRightTable()[code];
}

uint8_t MirrorTopBottom(uint8_t code) {
  return TopBottomTable()[code];
}

}  // namespace celbox
