#include "art/art_kinds.h"

#include "art/artworx.h"
#include "art/avatar.h"
#include "art/binary_text.h"
#include "art/icedraw.h"
#include "art/pcboard.h"
#include "art/tundra.h"
#include "art/xbin.h"

namespace celbox {

namespace {

struct KindRow {
  ArtKind kind;
  std::string_view name;
  std::string_view extension;
  ArtRead (*read)(std::string_view file);
};

constexpr KindRow kKinds[] = {
    {ArtKind::kXBin, "XBin", ".XB", ReadXBin},
    {ArtKind::kBin, "BIN", ".BIN", ReadBin},
    {ArtKind::kArtworx, "ArtWorx ADF", ".ADF", ReadArtworx},
    {ArtKind::kIceDraw, "iCE Draw IDF", ".IDF", ReadIceDraw},
    {ArtKind::kTundra, "TundraDraw", ".TND", ReadTundra},
    {ArtKind::kPcBoard, "PCBoard", ".PCB", ReadPcBoard},
    {ArtKind::kAvatar, "Avatar", ".AVT", ReadAvatar},
};

const KindRow* RowOf(ArtKind kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool HasArtExtension(std::string_view name, std::string_view extension) {
  if (name.size() <= extension.size()) return false;
  std::string_view end = name.substr(name.size() - extension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (Upper(end[i]) != extension[i]) return false;
  }
  return true;
}

ArtKind ArtKindOf(std::string_view name, std::string_view head, uint64_t size,
                  const std::optional<SauceRecord>& sauce) {
  if (LooksLikeXBin(head)) return ArtKind::kXBin;
  if (LooksLikeIceDraw(head)) return ArtKind::kIceDraw;
  if (LooksLikeTundra(head)) return ArtKind::kTundra;
  // A name of ANSI art or text: only a signature says otherwise.
  for (std::string_view text : {".ANS", ".CBX", ".TXT", ".ASC", ".NFO", ".DIZ"}) {
    if (HasArtExtension(name, text)) return ArtKind::kNone;
  }
  if (sauce) {
    if (sauce->dataType == kSauceBinaryText) return ArtKind::kBin;
    if (sauce->dataType == kSauceCharacter && sauce->fileType == kSaucePcBoardType) {
      return ArtKind::kPcBoard;
    }
    if (sauce->dataType == kSauceCharacter && sauce->fileType == kSauceAvatarType) {
      return ArtKind::kAvatar;
    }
  }
  for (const KindRow& row : kKinds) {
    if (HasArtExtension(name, row.extension)) return row.kind;
  }
  // A record that says ANSI or text keeps the commands below from deciding.
  if (sauce && sauce->dataType == kSauceCharacter) return ArtKind::kNone;
  if (LooksLikeArtworx(head, size)) return ArtKind::kArtworx;
  if (LooksLikeAvatar(head)) return ArtKind::kAvatar;
  if (LooksLikePcBoard(head) && head.find("\x1b[") == std::string_view::npos) {
    return ArtKind::kPcBoard;
  }
  return ArtKind::kNone;
}

std::string_view ArtKindName(ArtKind kind) {
  const KindRow* row = RowOf(kind);
  return row ? row->name : "text";
}

ArtRead ReadArt(ArtKind kind, std::string_view file) {
  const KindRow* row = RowOf(kind);
  if (row == nullptr) {
    ArtRead read;
    read.error = "not an art file";
    return read;
  }
  return row->read(file);
}

}  // namespace celbox
