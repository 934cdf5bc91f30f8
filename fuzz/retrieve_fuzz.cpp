// The retrieve reader on arbitrary file contents, through the real file layer: whatever the file
// holds gives a drawing (or is too large for one), and the same however the reads are cut.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "base/failure.h"
#include "art/formats.h"
#include "fuzz_support.h"
#include "linux/dos_files.h"

namespace {

using namespace celbox;
using fuzzing::Check;

// Hands out at most `most` bytes a read.
class SmallReads : public FileStream {
 public:
  SmallReads(std::unique_ptr<FileStream> inner, std::size_t most)
      : inner_(std::move(inner)), most_(most) {}
  bool isDevice() const override { return inner_->isDevice(); }
  void write(std::string_view bytes) override { inner_->write(bytes); }
  std::size_t read(char* buffer, std::size_t size) override {
    return inner_->read(buffer, std::min(size, most_));
  }
  uint64_t size() const override { return inner_->size(); }
  std::size_t readAt(uint64_t offset, char* buffer, std::size_t size) override {
    return inner_->readAt(offset, buffer, std::min(size, most_));
  }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<FileStream> inner_;
  std::size_t most_;
};

LoadedDrawing Load(DosFileSystem& files, const std::string& name, std::size_t most) {
  std::unique_ptr<FileStream> stream = files.openForInput(name);
  if (most == 0) return ReadDrawingFile(name, *stream);
  SmallReads small(std::move(stream), most);
  return ReadDrawingFile(name, small);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte chooses the name (and so the plain or the ANSI form) and the read size.
  const std::string name = (data[0] & 1) ? "PIC.ANS" : "PIC.CBX";
  const std::size_t most = (data[0] >> 1) % 9 + 1;
  {
    std::ofstream out(fuzzing::ScratchDirectory() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
  }
  DosFileSystem files("/", fuzzing::ScratchDirectory().string(), "");
  auto tooLarge = [&](std::size_t reads, LoadedDrawing& loaded) {
    try {
      loaded = Load(files, name, reads);
      return false;
    } catch (const Failure& failure) {
      // Refused whole: too large, or no drawing (not text, or its format cannot read it).
      Check(failure.number() == failures::kDrawingTooLarge ||
                failure.number() == failures::kNotADrawing,
            "a readable regular file gives no drawing");
      return true;
    }
  };
  LoadedDrawing whole, cut;
  const bool wholeTooLarge = tooLarge(0, whole);
  Check(tooLarge(most, cut) == wholeTooLarge, "the reads' sizes change whether it is read");
  if (!wholeTooLarge) {
    Check(whole.drawing == cut.drawing && whole.format == cut.format,
          "the reads' sizes change the drawing");
  }
  return 0;
}
