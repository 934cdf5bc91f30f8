// The window display: the first frame after start, the cost of a frame, and the wake-ups of an
// idle wait. Runs on the X display DISPLAY names (an Xvfb of its own is the usual one); the
// figures include the X server's round trips.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "window/frame_painter.h"
#include "window/picture.h"
#include "window/vga_font.h"
#include "window/window_host.h"

namespace celbox {
namespace {

// A busy screen: every cell a different glyph and colour, as the help page and palette are.
Frame BusyFrame(int seed) {
  Frame frame;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      int n = row * kColumns + column + seed;
      frame.cells[row][column] = {static_cast<uint8_t>(n), static_cast<uint8_t>((n * 7) & 0x7F)};
    }
  }
  return frame;
}

const VgaFont& Font() {
  static const VgaFont font = [] {
    std::string error;
    std::optional<VgaFont> loaded = VgaFont::Load(VgaFont::kDefaultPath, error);
    if (!loaded) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    return *loaded;
  }();
  return font;
}

std::unique_ptr<WindowHost> OpenWindow() {
  std::string error;
  std::unique_ptr<WindowHost> host = WindowHost::Open(error, {});
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  return host;
}

void BM_FontRasterised(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(VgaFont::Load(VgaFont::kDefaultPath, error));
  }
}
BENCHMARK(BM_FontRasterised)->Unit(benchmark::kMillisecond);

// From nothing to the first frame on the window: the connection, the font, the window, one
// present.
void BM_FirstFrame(benchmark::State& state) {
  const Frame frame = BusyFrame(0);
  for (auto _ : state) {
    std::unique_ptr<WindowHost> host = OpenWindow();
    host->present(frame);
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PaintEveryCell(benchmark::State& state) {
  FramePainter painter(Font());
  const Frame frames[2] = {BusyFrame(0), BusyFrame(1)};
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(painter.paint(frames[i ^= 1], BlinkPhase{}));
}
BENCHMARK(BM_PaintEveryCell)->Unit(benchmark::kMicrosecond);

void BM_PaintOneCell(benchmark::State& state) {
  FramePainter painter(Font());
  Frame frame = BusyFrame(0);
  painter.paint(frame, BlinkPhase{});
  for (auto _ : state) {
    ++frame.cells[10][40].ch;
    benchmark::DoNotOptimize(painter.paint(frame, BlinkPhase{}));
  }
}
BENCHMARK(BM_PaintOneCell)->Unit(benchmark::kMicrosecond);

void BM_PaintUnchanged(benchmark::State& state) {
  FramePainter painter(Font());
  const Frame frame = BusyFrame(0);
  painter.paint(frame, BlinkPhase{});
  for (auto _ : state) benchmark::DoNotOptimize(painter.paint(frame, BlinkPhase{}));
}
BENCHMARK(BM_PaintUnchanged)->Unit(benchmark::kMicrosecond);

// A frame that changes one cell, through the whole display: paint, scaled copy, present.
void BM_PresentOneCellChange(benchmark::State& state) {
  std::unique_ptr<WindowHost> host = OpenWindow();
  Frame frame = BusyFrame(0);
  host->present(frame);
  for (auto _ : state) {
    ++frame.cells[10][40].ch;
    host->present(frame);
  }
}
BENCHMARK(BM_PresentOneCellChange)->Unit(benchmark::kMicrosecond);

// celbox --png of a drawing whose every cell is a different glyph and colour: paint, pack the
// 16 colours, compress, write and put in place.
void BM_PictureOfAFullDrawing(benchmark::State& state) {
  const Frame frame = BusyFrame(0);
  PictureOptions options;
  options.rows = 21;
  options.scale = static_cast<int>(state.range(0));
  const std::string file = "celbox-bench-" + std::to_string(getpid()) + ".png";
  const std::string path = (std::filesystem::temp_directory_path() / file).string();
  for (auto _ : state) {
    std::string error;
    if (!WritePicture(Font(), frame, options, path, error)) state.SkipWithError(error.c_str());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_PictureOfAFullDrawing)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);

long VoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

// A wait of one second with nothing arriving: how often the display woke, and how often the
// process gave up the processor, with a still screen and with a blinking one.
void BM_IdleSecond(benchmark::State& state) {
  std::unique_ptr<WindowHost> host = OpenWindow();
  Frame frame;
  if (state.range(0) != 0) frame.cells[0][0] = {'A', 0x87};
  host->present(frame);
  std::vector<InputEvent> events;
  host->pollInput(events, 200);  // what the window says about itself once opened
  int wakeUps = 0;
  long switches = 0;
  for (auto _ : state) {
    int wakeUpsBefore = host->wakeUps();
    long switchesBefore = VoluntarySwitches();
    host->pollInput(events, 1000);
    wakeUps += host->wakeUps() - wakeUpsBefore;
    switches += VoluntarySwitches() - switchesBefore;
  }
  state.counters["wake_ups_per_s"] =
      benchmark::Counter(wakeUps, benchmark::Counter::kAvgIterations);
  state.counters["switches_per_s"] =
      benchmark::Counter(static_cast<double>(switches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleSecond)
    ->ArgName("blinking")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celbox
