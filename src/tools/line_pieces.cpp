#include "tools/line_pieces.h"

#include <array>

namespace celbox {

namespace {

constexpr int kFirstPiece = 179, kLastPiece = 218;

// Up, down, left, right for 179..218.
constexpr std::array<Arms, kLastPiece - kFirstPiece + 1> kPieces = {{
    {1, 1, 0, 0},  // 179 │
    {1, 1, 1, 0},  // 180 ┤
    {1, 1, 2, 0},  // 181 ╡
    {2, 2, 1, 0},  // 182 ╢
    {0, 2, 1, 0},  // 183 ╖
    {0, 1, 2, 0},  // 184 ╕
    {2, 2, 2, 0},  // 185 ╣
    {2, 2, 0, 0},  // 186 ║
    {0, 2, 2, 0},  // 187 ╗
    {2, 0, 2, 0},  // 188 ╝
    {2, 0, 1, 0},  // 189 ╜
    {1, 0, 2, 0},  // 190 ╛
    {0, 1, 1, 0},  // 191 ┐
    {1, 0, 0, 1},  // 192 └
    {1, 0, 1, 1},  // 193 ┴
    {0, 1, 1, 1},  // 194 ┬
    {1, 1, 0, 1},  // 195 ├
    {0, 0, 1, 1},  // 196 ─
    {1, 1, 1, 1},  // 197 ┼
    {1, 1, 0, 2},  // 198 ╞
    {2, 2, 0, 1},  // 199 ╟
    {2, 0, 0, 2},  // 200 ╚
    {0, 2, 0, 2},  // 201 ╔
    {2, 0, 2, 2},  // 202 ╩
    {0, 2, 2, 2},  // 203 ╦
    {2, 2, 0, 2},  // 204 ╠
    {0, 0, 2, 2},  // 205 ═
    {2, 2, 2, 2},  // 206 ╬
    {1, 0, 2, 2},  // 207 ╧
    {2, 0, 1, 1},  // 208 ╨
    {0, 1, 2, 2},  // 209 ╤
    {0, 2, 1, 1},  // 210 ╥
    {2, 0, 0, 1},  // 211 ╙
    {1, 0, 0, 2},  // 212 ╘
    {0, 1, 0, 2},  // 213 ╒
    {0, 2, 0, 1},  // 214 ╓
    {2, 2, 1, 1},  // 215 ╫
    {1, 1, 2, 2},  // 216 ╪
    {1, 0, 1, 0},  // 217 ┘
    {0, 1, 0, 1},  // 218 ┌
}};

uint8_t Heavier(uint8_t a, uint8_t b) {
  return a > b ? a : b;
}

}  // namespace

std::optional<Arms> ArmsOf(uint8_t code) {
  if (code < kFirstPiece || code > kLastPiece) return std::nullopt;
  return kPieces[code - kFirstPiece];
}

std::optional<uint8_t> PieceWith(Arms arms) {
  for (int code = kFirstPiece; code <= kLastPiece; ++code) {
    if (kPieces[code - kFirstPiece] == arms) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

std::optional<LineWeights> LineWeightsOf(uint8_t code) {
  std::optional<Arms> arms = ArmsOf(code);
  if (!arms) return std::nullopt;
  uint8_t across = Heavier(arms->left, arms->right);
  uint8_t down = Heavier(arms->up, arms->down);
  return LineWeights{across != 0 ? across : down, down != 0 ? down : across};
}

uint8_t JoinPiece(uint8_t existing, Arms added) {
  Arms arms = ArmsOf(existing).value_or(Arms{});
  const uint8_t across = Heavier(added.left, added.right);
  const uint8_t down = Heavier(added.up, added.down);
  if (across != 0) {
    arms.left = (arms.left != 0 || added.left != 0) ? across : 0;
    arms.right = (arms.right != 0 || added.right != 0) ? across : 0;
  }
  if (down != 0) {
    arms.up = (arms.up != 0 || added.up != 0) ? down : 0;
    arms.down = (arms.down != 0 || added.down != 0) ? down : 0;
  }
  // No piece has one arm alone: it shows as the straight piece of its axis.
  const bool noAcross = arms.left == 0 && arms.right == 0;
  const bool noDown = arms.up == 0 && arms.down == 0;
  if (noDown) arms.left = arms.right = Heavier(arms.left, arms.right);
  if (noAcross) arms.up = arms.down = Heavier(arms.up, arms.down);
  return PieceWith(arms).value_or(existing);
}

}  // namespace celbox
