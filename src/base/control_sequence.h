// A control sequence (ESC [, then parameters, intermediates and a final byte) as every reader of
// one takes it, the terminal's input and the art files alike: the bytes by their part in it, and
// the parameters under one limit. The values come in order; a value after a colon is joined to
// the one before it (the 5 and the colour of 38:5:n), and a value with no digits is 0.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace celbox {

// What a byte is inside a control sequence, from ECMA-48's ranges.
enum class SequenceByte {
  Digit,         // 0..9
  Separator,     // ; or :
  Marker,        // < = > ?: a private form, at the start only
  Intermediate,  // 0x20..0x2F
  Final,         // 0x40..0x7E
  Other,         // no sequence holds it: it breaks the sequence off
};

constexpr SequenceByte SequenceByteOf(uint8_t byte) {
  if (byte >= '0' && byte <= '9') return SequenceByte::Digit;
  if (byte == ';' || byte == ':') return SequenceByte::Separator;
  if (byte >= 0x3C && byte <= 0x3F) return SequenceByte::Marker;
  if (byte >= 0x20 && byte <= 0x2F) return SequenceByte::Intermediate;
  if (byte >= 0x40 && byte <= 0x7E) return SequenceByte::Final;
  return SequenceByte::Other;
}

class SequenceParameters {
 public:
  // The one limit: at most kMost values, each at most kCap (far outside any picture or key, and
  // no overflow of a position).
  static constexpr std::size_t kMost = 32;
  static constexpr int kCap = 65535;

  void reset() {
    size_ = 1;
    values_[0] = 0;
    joined_ = 0;
  }
  void digit(int d) {
    int& value = values_[size_ - 1];
    value = std::min(value * 10 + d, kCap);
  }
  // False when the values are kMost already: the sequence has more than the limit.
  bool separator(bool colon) {
    if (size_ == kMost) [[unlikely]]
      return false;
    joined_ |= uint32_t{colon} << size_;
    values_[size_++] = 0;
    return true;
  }
  // From bytes known to be digits and separators only.
  void read(const char* first, const char* last) {
    reset();
    for (; first < last; ++first) {
      if (*first == ';' || *first == ':') {
        separator(*first == ':');
      } else {
        digit(*first - '0');
      }
    }
  }

  std::size_t size() const { return size_; }
  int operator[](std::size_t index) const { return values_[index]; }
  int& back() { return values_[size_ - 1]; }
  // Whether value `index` follows a colon.
  bool joined(std::size_t index) const { return (joined_ >> index) & 1; }

  // The values that follow no colon ("fields"), and those joined to one ("sub-fields").
  std::size_t fieldCount() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < size_; ++i) count += joined(i) ? 0 : 1;
    return count;
  }
  // The place of sub-field `sub` of field `field`, or size() when there is none.
  std::size_t placeOf(std::size_t field, std::size_t sub) const {
    std::size_t i = 0;
    for (std::size_t f = 0; i < size_; ++i) {
      if (!joined(i) && f++ == field) break;
    }
    for (std::size_t s = 0; s < sub && i < size_; ++s) {
      if (++i < size_ && !joined(i)) return size_;
    }
    return i;
  }
  // Its value, or `otherwise` when it is absent or 0.
  int value(std::size_t field, std::size_t sub, int otherwise) const {
    std::size_t i = placeOf(field, sub);
    return i < size_ && values_[i] != 0 ? values_[i] : otherwise;
  }

 private:
  static_assert(kMost <= 32, "one bit of joined_ a value");
  std::array<int, kMost> values_{};
  std::size_t size_ = 1;
  uint32_t joined_ = 0;
};

}  // namespace celbox
