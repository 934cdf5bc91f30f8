// The long scroll of an ANSI picture below its drawing, read 64 bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace celbox {

// A control sequence with more values than this is read and ignored whole.
constexpr std::size_t kMostSequenceValues = 32;

// Where the scroll has left the cursor, and the last colours set on it: the bytes of an SGR
// sequence that begins with a reset, from its first parameter byte up to its m.
struct ScrollBlocks {
  int64_t row;
  int64_t column;
  int64_t width;
  const char* coloursFirst;
  const char* coloursLast;
};

// Moves the cursor on past `characters` shown from `column` of `row`, on a picture `width` wide:
// a character in the last column wraps at once, as the PC's ANSI driver does.
inline void MoveOn(int64_t& row, int64_t& column, int64_t width, int64_t characters) {
  const int64_t index = column - 1 + characters;
  if (index < width) {
    column = index + 1;
  } else if (index < 2 * width) {  // a line's end: no division
    ++row;
    column = index - width + 1;
  } else {
    row += index / width;
    column = index % width + 1;
  }
}

// The registers the blocks are read with: the widest this processor has, or only those of every
// x86-64 one.
enum class BlockLanes { Widest, Sixteen };

// Reads from `at` what nearly all of a long scroll is, characters, line ends and colours that
// begin with a reset, none of which can bring the cursor back up, a block at a time, and returns
// where it stopped: at a block it leaves to the byte-at-a-time reader, or within a block of
// `end`. Reads nothing where the picture is narrower than a block (a line inside a block could
// then wrap) or the processor has no vector registers.
const char* ReadScrollBlocks(ScrollBlocks& scroll, const char* at, const char* end,
                             BlockLanes lanes = BlockLanes::Widest);

}  // namespace celbox
