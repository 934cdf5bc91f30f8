// The console's hot paths: the drawing loop's one-cell write, a refresh of the drawing's 1,680
// cells (each read, cursor move and one-character write a call of its own), and composing the
// frame that is presented; the undo history's steps and the memory a full history holds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/mouse_driver.h"
#include "program/drawing_view.h"
#include "program/undo_history.h"

namespace celbox {
namespace {

// A display with no input and a real monotonic clock, so the cost of the frame throttle is counted.
class QuietHost : public Display {
 public:
  void pollInput(std::vector<InputEvent>&, int) override {}
  double timeOfDay() override { return 43200.0; }
  int64_t monotonicMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  CalendarDate today() override { return {}; }
  void present(const Frame& frame) override { benchmark::DoNotOptimize(&frame); }
  void bell() override {}
  int mouseButtons() override { return 2; }
  void runShell(CommandShell&, const std::string&, const std::vector<std::string>&, const Frame&,
                const std::vector<std::string>&) override {}
  void restore(bool) override {}
};

struct Rig {
  Rig() {
    console.attachMouse(&mouse);
    console.SelectPages(1, 1);
    mouse.MouseReset();
    mouse.ShowPointer();
  }
  QuietHost host;
  Console console{host};
  MouseDriver mouse{console};
};

void OneCellWrite(benchmark::State& state) {
  Rig rig;
  char code = 'a';
  for (auto _ : state) {
    rig.console.SetCursor(10, 40);
    rig.console.WriteLine(std::string_view(&code, 1));
    code = code == 'z' ? 'a' : static_cast<char>(code + 1);
  }
}
BENCHMARK(OneCellWrite);

void RefreshDrawing(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    for (int row = 1; row <= 21; ++row) {
      for (int column = 1; column <= 80; ++column) {
        char code = static_cast<char>(rig.console.ReadChar(row, column) == 'x' ? 'o' : 'x');
        rig.console.SetCursor(row, column);
        rig.console.WriteLine(std::string_view(&code, 1));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * 1680);
}
BENCHMARK(RefreshDrawing)->Unit(benchmark::kMicrosecond);

void ComposeFrame(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    Frame frame = rig.console.composeFrame();
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(ComposeFrame);

// A stroke of one cell: the step's opening copy of the drawing and its closing comparison.
void UndoStepOfOneCell(benchmark::State& state) {
  Rig rig;
  Drawing drawing;
  DrawingView view(rig.console, drawing, 1);
  UndoHistory history(view);
  char code = 'a';
  for (auto _ : state) {
    UndoStep step(history);
    rig.console.SetCursor(10, 40);
    rig.console.WriteLine(std::string_view(&code, 1));
    code = code == 'z' ? 'a' : static_cast<char>(code + 1);
  }
}
BENCHMARK(UndoStepOfOneCell)->Unit(benchmark::kMicrosecond);

// The worst history: every kept step changed every cell of the drawing (F10 and F9 by turns).
// Counters: the bytes the full history holds, and the cost of undoing and redoing one step.
void UndoFullHistoryOfWholeDrawings(benchmark::State& state) {
  Rig rig;
  Drawing drawing;
  DrawingView view(rig.console, drawing, 1);
  UndoHistory history(view);
  for (std::size_t i = 0; i < UndoHistory::kStepLimit; ++i) {
    UndoStep step(history);
    rig.console.SetColor(static_cast<int>(i % 2) + 1);
    rig.console.ClearScreen();
  }
  for (auto _ : state) {
    history.undo();
    history.redo();
  }
  state.counters["steps"] = static_cast<double>(history.undoSteps());
  state.counters["bytes"] = static_cast<double>(history.bytesHeld());
}
BENCHMARK(UndoFullHistoryOfWholeDrawings)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace celbox
