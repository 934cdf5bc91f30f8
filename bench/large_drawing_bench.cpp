// A drawing of the largest height: retrieving an 80 x 20,000 ANSI file (beside a plain read of
// the same bytes, what cat costs), a paint on row 19,000 as a stroke makes it, the bytes a
// one-row scroll of the page sends, and the memory the undo history holds after 1,000 steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "art/formats.h"
#include "base/sauce.h"
#include "console/console.h"
#include "program/drawing_view.h"
#include "program/undo_history.h"
#include "terminal/renderer.h"

namespace celbox {
namespace {

constexpr int kTallRows = 20000;

class StillHost : public Display {
 public:
  void pollInput(std::vector<InputEvent>&, int) override {}
  double timeOfDay() override { return 43200.0; }
  int64_t monotonicMs() override { return 0; }
  CalendarDate today() override { return {}; }
  void present(const Frame&) override {}
  void bell() override {}
  int mouseButtons() override { return 2; }
  void runShell(CommandShell&, const std::string&, const std::vector<std::string>&, const Frame&,
                const std::vector<std::string>&) override {}
  void restore(bool) override {}
};

// 20,000 full rows of shades in colours that change every few cells, with a SAUCE record.
const std::string& TallFile() {
  static const std::string file = [] {
    std::string art;
    for (int row = 0; row < kTallRows; ++row) {
      for (int column = 0; column < 80; ++column) {
        if (column % 4 == 0) {
          art += "\x1b[0;3" + std::to_string((row + column) % 8) + ";4" +
                 std::to_string(column / 4 % 8) + "m";
        }
        art += static_cast<char>(176 + (row + column) % 3);
      }
    }
    SauceRecord record;
    record.tInfo1 = 80;
    record.tInfo2 = kTallRows;
    return art + "\x1a" + EncodeSauce(record);
  }();
  return file;
}

void RetrieveTallAnsi(benchmark::State& state) {
  const std::string& file = TallFile();
  for (auto _ : state) {
    LoadedDrawing loaded = ReadDrawingBytes("TALL.ANS", file);
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(RetrieveTallAnsi)->Unit(benchmark::kMillisecond);

// What cat does with the same bytes: copies them through a buffer of its size.
void ReadTallAnsiAsCatDoes(benchmark::State& state) {
  const std::string& file = TallFile();
  std::vector<char> buffer(128 * 1024);
  for (auto _ : state) {
    for (std::size_t at = 0; at < file.size(); at += buffer.size()) {
      std::memcpy(buffer.data(), file.data() + at, std::min(buffer.size(), file.size() - at));
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(ReadTallAnsiAsCatDoes)->Unit(benchmark::kMillisecond);

struct TallRig {
  TallRig() : view(console, drawing, 1), history(view) {
    console.SelectPages(1, 1);
    view.moveTo(18990, 1);
  }
  StillHost host;
  Console console{host};
  Drawing drawing{80, kTallRows};
  DrawingView view;
  UndoHistory history;
};

// One cell painted on drawing row 19,000 as the drawing loop paints it: a step opened, the cell
// written on the page and through it on the drawing, the step closed.
void PaintOnRow19000(benchmark::State& state) {
  TallRig rig;
  char code = 'a';
  for (auto _ : state) {
    UndoStep step(rig.history);
    rig.console.SetCursor(19000 - rig.view.top() + 1, 40);
    rig.console.WriteLine(std::string_view(&code, 1));
    code = code == 'z' ? 'a' : static_cast<char>(code + 1);
  }
}
BENCHMARK(PaintOnRow19000)->Unit(benchmark::kMicrosecond);

// 1,000 steps of a stroke of 20 cells each, all over the drawing: what the history holds beyond
// the drawing (counters: bytes of the history, of the drawing).
void UndoMemoryAfterAThousandSteps(benchmark::State& state) {
  for (auto _ : state) {
    TallRig rig;
    for (int i = 0; i < 1000; ++i) {
      UndoStep step(rig.history);
      const int row = 1 + (i * 19) % kTallRows;
      for (int j = 0; j < 20; ++j) rig.view.put(row, 1 + (i + j) % 80, Cell{'x', 0x1E});
    }
    state.counters["history_bytes"] = static_cast<double>(rig.history.bytesHeld());
    state.counters["drawing_bytes"] = static_cast<double>(rig.drawing.bytesHeld());
  }
}
BENCHMARK(UndoMemoryAfterAThousandSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bytes a scroll of the page by one row sends to the terminal, beside a repaint of the
// drawing's 21 rows (counters).
void OneRowScrollBytes(benchmark::State& state) {
  TallRig rig;
  for (int row = 1; row <= 60; ++row) {
    for (int column = 1; column <= 80; ++column) {
      rig.drawing.set(row, column,
                      Cell{static_cast<uint8_t>(176 + (row + column) % 3),
                           static_cast<uint8_t>((row * 7 + column / 4) % 128)});
    }
  }
  rig.view.moveTo(1, 1);
  Renderer renderer(false);
  std::string out;
  std::size_t bytes = 0, repaint = 0;
  int top = 1;
  for (auto _ : state) {
    renderer.render(rig.console.composeFrame(), 25, out);
    out.clear();
    top = top == 30 ? 1 : top + 1;
    if (top == 1) {
      rig.view.moveTo(top, 1);
      renderer.render(rig.console.composeFrame(), 25, out);
      repaint = out.size();
      out.clear();
      continue;
    }
    rig.view.moveTo(top, 1);
    renderer.render(rig.console.composeFrame(), 25, out);
    bytes = out.size();
    out.clear();
  }
  state.counters["scroll_bytes"] = static_cast<double>(bytes);
  state.counters["jump_bytes"] = static_cast<double>(repaint);
}
BENCHMARK(OneRowScrollBytes);

}  // namespace
}  // namespace celbox
