#include "art/ansi_scroll.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace celbox {

#if defined(__SSE2__)
namespace {

constexpr char kEsc = 27;
constexpr char kEndOfFile = 26;

// Sixty-four bytes at a time, for the long scroll below the drawing: each kind of byte that matters
// there as a mask, one bit a byte.
constexpr std::ptrdiff_t kBlock = 64;

struct BlockBytes {
  uint64_t escapes, brackets, parameters, zeros, separators, finals, lineFeeds, returns, stops;
};

inline uint64_t Mask(__m128i a, __m128i b, __m128i c, __m128i d) {
  return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(a))) |
         static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(b))) << 16 |
         static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(c))) << 32 |
         static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(d))) << 48;
}

// Bytes from `low` to `low + span`, as all ones.
inline __m128i InRange(__m128i bytes, char low, char span) {
  __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(low));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(span)), offset);
}

inline BlockBytes ClassifyBlock(const char* at) {
  __m128i v[4];
  for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
  auto equal = [&v](char byte) {
    __m128i b = _mm_set1_epi8(byte);
    return Mask(_mm_cmpeq_epi8(v[0], b), _mm_cmpeq_epi8(v[1], b), _mm_cmpeq_epi8(v[2], b),
                _mm_cmpeq_epi8(v[3], b));
  };
  auto range = [&v](char low, char span) {
    return Mask(InRange(v[0], low, span), InRange(v[1], low, span), InRange(v[2], low, span),
                InRange(v[3], low, span));
  };
  return {equal(kEsc), equal('['),    range('0', ';' - '0'),
          equal('0'),  range(':', 1), equal('m'),
          equal('\n'), equal('\r'),   equal('\t') | equal(kEndOfFile)};
}

// The same in two steps of 32 bytes, where the processor has them (and its own bit counts).
#define CELBOX_WIDE_LANES gnu::target("avx2,popcnt,bmi")

[[CELBOX_WIDE_LANES, gnu::always_inline]] inline uint64_t WideMask(__m256i low, __m256i high) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

[[CELBOX_WIDE_LANES, gnu::always_inline]] inline __m256i WideInRange(__m256i bytes, char low,
                                                                     char span) {
  __m256i offset = _mm256_sub_epi8(bytes, _mm256_set1_epi8(low));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(offset, _mm256_set1_epi8(span)), offset);
}

[[CELBOX_WIDE_LANES, gnu::always_inline]] inline BlockBytes ClassifyBlockWide(const char* at) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
#define CELBOX_EQUAL(byte)                                 \
  WideMask(_mm256_cmpeq_epi8(low, _mm256_set1_epi8(byte)), \
           _mm256_cmpeq_epi8(high, _mm256_set1_epi8(byte)))
#define CELBOX_RANGE(from, span) \
  WideMask(WideInRange(low, from, span), WideInRange(high, from, span))
  return {CELBOX_EQUAL(kEsc), CELBOX_EQUAL('['),    CELBOX_RANGE('0', ';' - '0'),
          CELBOX_EQUAL('0'),  CELBOX_RANGE(':', 1), CELBOX_EQUAL('m'),
          CELBOX_EQUAL('\n'), CELBOX_EQUAL('\r'),   CELBOX_EQUAL('\t') | CELBOX_EQUAL(kEndOfFile)};
#undef CELBOX_EQUAL
#undef CELBOX_RANGE
}

inline uint64_t Below(int bit) {
  return bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << bit) - 1;
}

// The number of the block's bytes before the first it cannot take: an escape that does not begin
// an SGR sequence with a reset lying whole in the block, with fewer than kMostSequenceValues
// values; a tab; byte 26. Zero when that is its first byte. `colours` is the last sequence taken,
// from its first parameter byte to its m, untouched when none is; `shown`, the characters taken.
// A sequence's parameters are a run of parameter bytes: adding its first bit to the run carries
// through it to the byte after it, which must be the m.
inline int TakenBytes(const BlockBytes& b, std::ptrdiff_t* coloursFirst,
                      std::ptrdiff_t* coloursLast, uint64_t* shown) {
  const uint64_t starts = b.escapes << 2;  // each sequence's first parameter byte, or its m
  const uint64_t runs = b.parameters + (starts & b.parameters);
  const uint64_t ends = (runs & ~b.parameters) | (starts & ~b.parameters);
  const uint64_t inside = b.parameters & ~runs;
  // The first value's first byte other than 0, which must end the value.
  const uint64_t nonZero = ((b.zeros + (starts & b.zeros)) & ~b.zeros) | (starts & ~b.zeros);
  const uint64_t wrong = (ends & ~b.finals) | (nonZero & ~(b.finals | b.separators));
  // Each wrong byte lies in the sequence of the last escape before it. (A count of the zeros of
  // an empty mask is 64: no cut.)
  const uint64_t beforeWrong = b.escapes & Below(std::countr_zero(wrong));
  int taken = std::min(std::countr_zero(b.escapes & ~(b.brackets >> 1)), std::countr_zero(b.stops));
  taken = std::min(taken, wrong == 0 ? 64 : 63 - std::countl_zero(beforeWrong));
  uint64_t escapes = b.escapes & Below(taken);
  if (escapes != 0) {
    // The last sequence may go on past the block.
    int last = 63 - std::countl_zero(escapes);
    uint64_t after = last >= 62 ? 0 : ends & ~Below(last + 2);
    if (after == 0) {
      taken = last;
      escapes &= Below(last);
    }
  }
  if (taken == 0) return 0;
  const uint64_t kept = Below(taken);
  if (std::popcount(b.separators & inside & kept) >= static_cast<int>(kMostSequenceValues))
    return 0;
  if (escapes != 0) {
    int last = 63 - std::countl_zero(escapes);
    *coloursFirst = last + 2;
    *coloursLast = std::countr_zero(ends & ~Below(last + 2));
  }
  *shown =
      ~(escapes | escapes << 1 | (inside & kept) | (ends & kept) | b.lineFeeds | b.returns) & kept;
  return taken;
}

// Where the blocks leave the cursor, and the last colours set.
struct Reader {
  ScrollBlocks scroll;  // a copy, kept in registers while the blocks are read

  // Takes the block's bytes up to the first it cannot take; their number, zero for none.
  [[gnu::always_inline]] inline int step(const BlockBytes& bytes, const char* at) {
    std::ptrdiff_t first = -1, last = 0;
    uint64_t shown = 0;
    const int taken = TakenBytes(bytes, &first, &last, &shown);
    if (taken == 0) return 0;
    const uint64_t lineEnds = (bytes.lineFeeds | bytes.returns) & Below(taken);
    if (lineEnds == 0) {
      MoveOn(scroll.row, scroll.column, scroll.width, std::popcount(shown));
    } else {
      MoveOn(scroll.row, scroll.column, scroll.width,
             std::popcount(shown & Below(std::countr_zero(lineEnds))));
      scroll.row += std::popcount(bytes.lineFeeds & Below(taken));
      scroll.column = 1 + std::popcount(shown & ~Below(64 - std::countl_zero(lineEnds)));
    }
    if (first >= 0) {
      scroll.coloursFirst = at + first;
      scroll.coloursLast = at + last;
    }
    return taken;
  }
  const char* take(const char* at, const char* end) {
    for (int taken; end - at >= kBlock && (taken = step(ClassifyBlock(at), at)) > 0;) at += taken;
    return at;
  }
  // The same with the processor's own bit count and its wider registers, where it has them.
  [[CELBOX_WIDE_LANES]] const char* takeWide(const char* at, const char* end) {
    for (int taken; end - at >= kBlock && (taken = step(ClassifyBlockWide(at), at)) > 0;)
      at += taken;
    return at;
  }
};

#undef CELBOX_WIDE_LANES

bool HasWideLanes() {
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("bmi");
  }();
  return wide;
}

}  // namespace

const char* ReadScrollBlocks(ScrollBlocks& scroll, const char* at, const char* end,
                             BlockLanes lanes) {
  if (scroll.width < kBlock) return at;
  Reader reader{scroll};
  at = lanes == BlockLanes::Widest && HasWideLanes() ? reader.takeWide(at, end)
                                                     : reader.take(at, end);
  scroll = reader.scroll;
  return at;
}

#else

const char* ReadScrollBlocks(ScrollBlocks&, const char* at, const char*, BlockLanes) {
  return at;
}

#endif

}  // namespace celbox
