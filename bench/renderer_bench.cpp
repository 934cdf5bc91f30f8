// The renderer's two typical frames: a full repaint (F9, F10, a retrieve: every drawing cell
// changed) and the one-cell change of a paint stroke. Reports the bytes each frame sends.
#include <benchmark/benchmark.h>

#include <string>

#include "terminal/renderer.h"

namespace celbox {
namespace {

Frame Filled(uint8_t code, uint8_t attribute) {
  Frame frame;
  for (auto& row : frame.cells) row.fill(Cell{code, attribute});
  return frame;
}

void BM_RenderFullDrawingRepaint(benchmark::State& state) {
  Renderer renderer(state.range(0) != 0);
  Frame frames[2] = {Filled(' ', 7), Filled(' ', 7)};
  for (int row = 0; row < 21; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      frames[1].cells[row][column] = Cell{static_cast<uint8_t>(176 + column % 3), 15};
    }
  }
  std::string out;
  renderer.render(frames[0], 25, out);
  std::size_t bytes = 0;
  int which = 1;
  for (auto _ : state) {
    out.clear();
    renderer.render(frames[which], 25, out);
    bytes += out.size();
    which ^= 1;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] =
      static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderFullDrawingRepaint)->Arg(0)->Arg(1)->ArgName("truecolor");

// A stroke step: the pointer leaves one cell for its neighbour and paints it.
void BM_RenderOneCellPaint(benchmark::State& state) {
  Renderer renderer(false);
  Frame frame = Filled(' ', 7);
  std::string out;
  renderer.render(frame, 25, out);
  int column = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    frame.cells[4][column] = Cell{178, 15};  // the old cell, painted
    column = (column + 1) % kColumns;
    frame.cells[4][column] = Cell{178, static_cast<uint8_t>(0x70)};  // the pointer, inverted
    out.clear();
    renderer.render(frame, 25, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderOneCellPaint);

void BM_RenderUnchangedFrame(benchmark::State& state) {
  Renderer renderer(false);
  Frame frame = Filled(' ', 7);
  std::string out;
  renderer.render(frame, 25, out);
  for (auto _ : state) {
    out.clear();
    renderer.render(frame, 25, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderUnchangedFrame);

}  // namespace
}  // namespace celbox
