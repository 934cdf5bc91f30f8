// Short names and their aliases, computed from a directory's names alone, so that they are the
// same for the same entries.
#include "linux/short_names.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/cp437.h"

namespace celbox {

namespace {

constexpr std::size_t kBaseMost = 8;
constexpr std::size_t kExtensionMost = 3;
constexpr std::size_t kAliasBase = 6;
constexpr std::string_view kForbidden = "*?\"+,:;<=>[]|/\\";

// The characters of a name: code page 437 codes 0..255 where the code page has the character,
// else a value above 255 that is no code.
std::u32string Characters(std::string_view name) {
  std::u32string out;
  Utf8Decoder decoder;
  std::string begun;  // the bytes of a character not yet complete
  // A byte that is no UTF-8 is itself; one that breaks off a character begun leaves the bytes
  // before it as themselves and is read afresh, so "caf\xE9.cbx" keeps its dot.
  auto asThemselves = [&out](std::string_view bytes) {
    for (char c : bytes) out += static_cast<char32_t>(0x200000 + static_cast<uint8_t>(c));
  };
  for (char c : name) {
    uint8_t byte = static_cast<uint8_t>(c);
    int32_t character = decoder.feed(byte);
    if (character == Utf8Decoder::kMalformed && !begun.empty()) {
      asThemselves(begun);
      begun.clear();
      decoder.reset();
      character = decoder.feed(byte);
    }
    if (character == Utf8Decoder::kIncomplete) {
      begun += c;
      continue;
    }
    begun.clear();
    if (character == Utf8Decoder::kMalformed) {
      asThemselves(std::string_view(&c, 1));
      continue;
    }
    int code = UnicodeToCp437(static_cast<char32_t>(character));
    out += code >= 0 ? static_cast<char32_t>(code) : static_cast<char32_t>(0x1000 + character);
  }
  asThemselves(begun);
  return out;
}

// A character a short name may hold, as a code page 437 code.
bool Usable(char32_t code) {
  return code > 32 && code < 256 && code != 127 &&
         kForbidden.find(static_cast<char>(code)) == std::string_view::npos;
}

std::string Utf8OfCodes(const std::u32string& codes) {
  std::string out;
  for (char32_t code : codes) out += Cp437Utf8(static_cast<uint8_t>(code));
  return out;
}

// The usable characters of a part of a name, capitals, blanks and dots left out and any other
// character as "_", as DOS file systems with long names make them.
std::u32string AliasPart(std::u32string_view part, std::size_t most) {
  std::u32string out;
  for (char32_t code : part) {
    if (out.size() == most) break;
    if (code == ' ' || code == '.') continue;
    out += Usable(code) ? static_cast<char32_t>(Cp437Upper(static_cast<uint8_t>(code))) : U'_';
  }
  return out;
}

bool IsShortCodes(const std::u32string& codes) {
  std::size_t dot = codes.find(U'.');
  std::size_t baseSize = dot == std::u32string::npos ? codes.size() : dot;
  std::size_t extensionSize = dot == std::u32string::npos ? 0 : codes.size() - dot - 1;
  if (baseSize == 0 || baseSize > kBaseMost || extensionSize > kExtensionMost) return false;
  if (dot != std::u32string::npos && extensionSize == 0) return false;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i != dot && (codes[i] == U'.' || !Usable(codes[i]))) return false;
  }
  return true;
}

std::u32string Folded(std::u32string codes) {
  for (char32_t& code : codes) {
    if (code < 256) code = Cp437Upper(static_cast<uint8_t>(code));
  }
  return codes;
}

}  // namespace

bool IsShortName(std::string_view name) {
  return IsShortCodes(Characters(name));
}

std::u32string FoldedName(std::string_view name) {
  return Folded(Characters(name));
}

namespace {

// The names an alias may take, by group: the start, the count of digits and the extension that
// its numbers share. A group's numbers below `next` are taken, so the next name of the group goes
// on from there and a directory of many names on one stem costs one pass, not a pass per name.
class AliasGroups {
 public:
  struct Group {
    unsigned next = 1;
    std::unordered_set<unsigned> taken;  // by a short name or an alias kept
  };

  // The start of the aliases of `base` whose numbers have `digits` digits.
  static std::size_t StartSize(std::size_t digits) {
    return std::min(kAliasBase, kBaseMost - (digits + 1));  // "~" and the number follow
  }

  Group& of(std::u32string_view start, std::size_t digits, std::u32string_view extension) {
    std::string key;
    for (char32_t code : start) key += static_cast<char>(code);
    key += static_cast<char>(digits);  // no character of a name is so low
    for (char32_t code : extension) key += static_cast<char>(code);
    return groups_[key];
  }

  // A folded name that is taken: when it has the form of an alias, its number is taken in its
  // group. Other names are no alias any name could get.
  void take(const std::u32string& folded) {
    if (std::any_of(folded.begin(), folded.end(), [](char32_t c) { return c > 255; })) return;
    std::size_t dot = folded.find(U'.');
    if (dot != std::u32string::npos && (folded.find(U'.', dot + 1) != std::u32string::npos ||
                                        dot + 1 == folded.size())) {
      return;
    }
    std::u32string_view stem = std::u32string_view(folded).substr(0, dot);
    std::size_t tilde = stem.rfind(U'~');
    if (tilde == std::u32string_view::npos) return;
    std::u32string_view number = stem.substr(tilde + 1);
    // Nine digits at most: a number past that would need a billion names.
    if (number.empty() || number.size() > 9 || number[0] == U'0') return;
    unsigned value = 0;
    for (char32_t digit : number) {
      if (digit < U'0' || digit > U'9') return;
      value = value * 10 + static_cast<unsigned>(digit - U'0');
    }
    std::u32string_view extension =
        dot == std::u32string::npos ? U"" : std::u32string_view(folded).substr(dot + 1);
    of(stem.substr(0, tilde), number.size(), extension).taken.insert(value);
  }

 private:
  std::unordered_map<std::string, Group> groups_;
};

// The alias `start` "~" `number` ("." `extension`) as text.
std::string AliasText(std::u32string_view start, unsigned number, std::u32string_view extension) {
  std::u32string alias(start);
  alias.push_back(U'~');
  for (char c : std::to_string(number)) alias.push_back(static_cast<char32_t>(c));
  if (!extension.empty()) {
    alias.push_back(U'.');
    alias.append(extension);
  }
  return Utf8OfCodes(alias);
}

}  // namespace

AliasList ShortAliases(std::vector<std::string> names, const AliasList& kept) {
  std::sort(names.begin(), names.end());
  AliasGroups groups;
  std::vector<std::u32string> shortNames;  // folded
  // The characters of each name that is no short name, worked out once.
  std::vector<std::pair<const std::string*, std::u32string>> longNames;
  for (const std::string& name : names) {
    std::u32string codes = Characters(name);
    if (IsShortCodes(codes)) {
      shortNames.push_back(Folded(std::move(codes)));
      groups.take(shortNames.back());
    } else if (name != "." && name != "..") {
      longNames.emplace_back(&name, std::move(codes));
    }
  }
  AliasList aliases;
  aliases.reserve(longNames.size());
  std::unordered_set<std::string> done;
  if (!kept.empty()) {
    std::unordered_set<std::u32string> taken(shortNames.begin(), shortNames.end());
    for (const auto& [name, alias] : kept) {
      if (IsShortName(name) || !std::binary_search(names.begin(), names.end(), name)) continue;
      std::u32string folded = FoldedName(alias);
      if (done.count(name) == 0 && taken.insert(folded).second) {
        aliases.emplace_back(name, alias);
        done.insert(name);
        groups.take(folded);
      }
    }
  }
  // The aliases' characters are capitals of the code page, which fold to themselves: a number
  // free in its group is an alias no name has.
  // A name with the same start and extension as the one before goes on from that one's number:
  // the numbers below it are taken.
  std::u32string lastBase, lastExtension;
  unsigned lastNumber = 0, lastDigits = 1;
  for (const auto& [name, codes] : longNames) {
    if (!done.empty() && done.count(*name) != 0) continue;
    std::size_t dot = codes.rfind(U'.');
    // A leading dot (".profile") starts the name, not an extension.
    if (dot != std::u32string::npos && codes.find_first_not_of(U'.') > dot) {
      dot = std::u32string::npos;
    }
    std::u32string_view all(codes);
    std::u32string base = AliasPart(all.substr(0, dot), kBaseMost);
    std::u32string extension =
        dot == std::u32string::npos ? U"" : AliasPart(all.substr(dot + 1), kExtensionMost);
    if (base.empty()) base.push_back(U'_');
    bool sameAsLast = lastNumber != 0 && base == lastBase && extension == lastExtension;
    unsigned number = sameAsLast ? lastNumber + 1 : 1;
    for (unsigned digits = sameAsLast ? lastDigits : 1;; ++digits) {
      std::u32string_view start = std::u32string_view(base).substr(0, AliasGroups::StartSize(digits));
      AliasGroups::Group& group = groups.of(start, digits, extension);
      unsigned limit = 1;
      for (unsigned d = 0; d < digits && limit <= 429496729; ++d) limit *= 10;  // 10^digits
      number = std::max(number, group.next);
      while (number < limit && group.taken.count(number) != 0) ++number;
      group.next = std::min(number, limit) + (number < limit ? 1 : 0);
      if (number < limit) {
        aliases.emplace_back(*name, AliasText(start, number, extension));
        lastNumber = number;
        lastDigits = digits;
        break;
      }
      number = limit;
    }
    lastBase = std::move(base);
    lastExtension = std::move(extension);
  }
  // The kept ones first, then the rest in the order of their names.
  std::sort(aliases.begin(), aliases.begin() + static_cast<std::ptrdiff_t>(done.size()));
  std::inplace_merge(aliases.begin(), aliases.begin() + static_cast<std::ptrdiff_t>(done.size()),
                     aliases.end());
  return aliases;
}

}  // namespace celbox
