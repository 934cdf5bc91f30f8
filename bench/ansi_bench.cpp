// ANSI art files: writing the drawing (every save under a .ANS name) and reading a file back,
// a full picture and a large one, in bytes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/sauce.h"
#include "art/ansi.h"
#include "art/formats.h"

namespace celbox {
namespace {

// A drawing whose colours change at every cell: the largest file a save writes.
Drawing Busy() {
  Drawing grid;
  for (int row = 0; row < 21; ++row) {
    for (int column = 0; column < 80; ++column) {
      grid.set(row + 1, column + 1,
               Cell{static_cast<uint8_t>(176 + column % 3),
                    static_cast<uint8_t>((row * 80 + column) % 256)});
    }
  }
  return grid;
}

void BM_EncodeAnsiFile(benchmark::State& state) {
  Drawing grid = Busy();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string file = EncodeAnsiFile(grid, {2026, 1, 1});
    bytes += file.size();
    benchmark::DoNotOptimize(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_EncodeAnsiFile);

// The saved picture repeated `range` times, each copy painted over the last from the top.
void BM_DecodeAnsi(benchmark::State& state) {
  std::string picture = EncodeAnsiFile(Busy(), {2026, 1, 1});
  picture.resize(picture.find('\x1a'));
  std::string file;
  for (int i = 0; i < state.range(0); ++i) file += "\x1b[H" + picture;
  for (auto _ : state) benchmark::DoNotOptimize(ReadDrawingBytes("BUSY.ANS", file));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_DecodeAnsi)->Arg(1)->Arg(256);

// A long scroll of art as other editors write it, `megabytes` of it: colours of every form
// (the sixteen, bright backgrounds, 256 and 24-bit), erases, and in UTF-8 or code page 437,
// with a SAUCE record and comments at the end.
std::string OtherEditorsFile(int64_t megabytes, bool utf8) {
  const std::string block = utf8 ? "\xe2\x96\x88" : "\xdb";
  const std::string shade = utf8 ? "\xe2\x96\x92" : "\xb1";
  std::string line = "\x1b[0;1;31;44m" + block + block + shade + "\x1b[0;93;104m" + shade +
                     "\x1b[38;5;202;48;5;17m" + block + "\x1b[38;2;250;90;80;48;2;0;0;170m" +
                     shade + block + "\x1b[1;85;255;85t" + block + "\x1b[K";
  while (line.size() < 300) line += "\x1b[0;3" + std::to_string(line.size() % 8) + "m" + block;
  line += "\r\n";
  std::string file;
  const std::size_t size = static_cast<std::size_t>(megabytes) << 20;
  file.reserve(size + kSauceLargestTail);
  while (file.size() < size) file += line;
  SauceRecord record;
  record.title = "Scroll";
  record.tInfo2 = static_cast<uint16_t>(std::min<std::size_t>(file.size() / line.size(), 65535));
  record.flags = kSauceIceColours;
  record.comments = {"a long scroll", "of many colours"};
  record.fileSize = static_cast<uint32_t>(file.size());
  return file + "\x1a" + EncodeSauce(record);
}

// A retrieve of such a file, 1, 2 and 4 MB (a drawing holds no more rows than that): the time
// grows as the size does.
void BM_LoadOtherEditorsFile(benchmark::State& state) {
  const bool utf8 = state.range(1) != 0;
  std::string bytes = OtherEditorsFile(state.range(0), utf8);
  for (auto _ : state) {
    LoadedDrawing loaded = ReadDrawingBytes("SCROLL.ANS", bytes);
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.SetComplexityN(static_cast<int64_t>(bytes.size()));
  state.SetLabel(utf8 ? "UTF-8" : "code page 437");
}
BENCHMARK(BM_LoadOtherEditorsFile)
    ->ArgsProduct({{1, 2, 4}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_LoadOtherEditorsFile)
    ->ArgsProduct({{1, 2, 4}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A long scroll whose colours are set anew, a reset first, every four cells, as
// bench/measure_files.py writes it to show a refusal: far more rows than a drawing holds.
void BM_LoadScroll(benchmark::State& state) {
  std::string row;
  for (int column = 0; column < 80; ++column) {
    if (column % 4 == 0) {
      row += "\x1b[0;3" + std::to_string(column / 4 % 8) + ";4" +
             std::to_string((column / 4 + 3) % 8) + "m";
    }
    row += static_cast<char>(176 + column % 3);
  }
  row += "\x1b[0m\r\n";
  std::string bytes;
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * 1'000'000;
  bytes.reserve(size + row.size());
  while (bytes.size() + row.size() <= size) bytes += row;
  for (auto _ : state) {
    // Refused as too large, and quickly: the cost of finding that out is the figure.
    try {
      benchmark::DoNotOptimize(ReadDrawingBytes("SCROLL.ANS", bytes));
    } catch (const Failure& failure) {
      if (failure.number() != failures::kDrawingTooLarge) throw;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadScroll)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celbox
