// ANSI art files: writing the drawing (every save under a .ANS name) and reading a file back,
// a full picture and a large one, in bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "files/ansi.h"

namespace celbox {
namespace {

// A drawing whose colours change at every cell: the largest file a save writes.
DrawingGrid Busy() {
  DrawingGrid grid;
  for (int row = 0; row < 21; ++row) {
    for (int column = 0; column < 80; ++column) {
      grid[row][column] = Cell{static_cast<uint8_t>(176 + column % 3),
                               static_cast<uint8_t>((row * 80 + column) % 256)};
    }
  }
  return grid;
}

void BM_EncodeAnsiFile(benchmark::State& state) {
  DrawingGrid grid = Busy();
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
  for (auto _ : state) benchmark::DoNotOptimize(DecodeAnsi(file));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_DecodeAnsi)->Arg(1)->Arg(256);

}  // namespace
}  // namespace celbox
