// Undo and redo of the drawing, every row of it. A step opens when a change to the drawing begins
// (a stroke's press, a tool, F9, F10, a retrieve) and closes when it ends; steps opened inside an
// open one (a hot key inside a tool) join it. An open step keeps the rows it changes as they
// were; a closed one only the cells it changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "art/drawing.h"
#include "ports/display.h"

namespace celbox {

class DrawingView;

class UndoHistory final : private RowJournal {
 public:
  static constexpr std::size_t kStepLimit = 1000;  // the oldest steps go beyond this
  // And beyond this many bytes: a clear of the largest drawing holds 120 MB, and a thousand of
  // them would hold more memory than the machine has. The newest step always stays.
  static constexpr std::size_t kByteLimit = std::size_t{512} << 20;

  // The history of the drawing `view` shows; what an undo puts back shows through it.
  explicit UndoHistory(DrawingView& view, std::size_t byteLimit = kByteLimit);
  ~UndoHistory() override;
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;
  // The drawing's properties (its colour mode, its record) are part of a step too: an undo of a
  // retrieve or of F10 gives them back with the cells, and shows the colour mode.
  void trackProperties(DrawingProperties* properties) { properties_ = properties; }

  void beginStep();
  void endStep() noexcept;
  bool stepOpen() const { return depth_ > 0; }

  // Put the drawing back as before the last step / after the last undone one. False when there
  // is none.
  bool undo();
  bool redo();
  // The drawing as it stands now is where undo stops.
  void forget();

  std::size_t undoSteps() const { return done_.size(); }
  std::size_t redoSteps() const { return undone_.size(); }
  std::size_t bytesHeld() const { return bytes_; }

 private:
  // Changed cells as runs of neighbouring positions (row by row, in the drawing's size of the
  // time), with one cell per position: the value to put back. Putting it back swaps in the value
  // it replaces, so the same step serves undo and redo and costs one cell per change. A step
  // that changed the drawing's size (or replaced it whole) keeps the whole drawing instead.
  struct Run {
    uint32_t start;
    uint32_t length;
  };
  struct Step {
    std::vector<Run> runs;
    std::vector<Cell> cells;
    std::unique_ptr<Drawing> whole;
    std::unique_ptr<DrawingProperties> properties;  // to put back, when the step changed them
  };

  // RowJournal: the rows as they were before the open step first changed them.
  void beforeChange(int row) override;
  void beforeReplace() override;

  void closeStep();  // keeps what the step changed
  static std::size_t BytesOf(const Step& step);
  void swapIn(Step& step);
  void swapCells(Step& step);

  DrawingView& view_;
  Drawing& drawing_;
  int depth_ = 0;
  // While a step is open: the rows it changed as they were before (row, then its cells), or the
  // whole drawing once it changed whole.
  std::vector<int> savedRows_;
  std::vector<Cell> savedCells_;
  int savedColumns_ = 0;
  std::unique_ptr<Drawing> savedWhole_;
  DrawingProperties* properties_ = nullptr;
  DrawingProperties propertiesBefore_;
  std::deque<Step> done_;
  std::vector<Step> undone_;
  std::size_t bytes_ = 0;  // what done_ and undone_ hold
  const std::size_t byteLimit_;
};

// One step for the lifetime of the object, also when a failure ends the work early.
class UndoStep {
 public:
  explicit UndoStep(UndoHistory& history) : history_(history) { history_.beginStep(); }
  ~UndoStep() { history_.endStep(); }
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

 private:
  UndoHistory& history_;
};

// A step opened and closed when the caller chooses (a stroke, from a press to the release);
// one still open closes with the object.
class UndoSpan {
 public:
  explicit UndoSpan(UndoHistory& history) : history_(history) {}
  ~UndoSpan() { close(); }
  UndoSpan(const UndoSpan&) = delete;
  UndoSpan& operator=(const UndoSpan&) = delete;

  void open() {
    if (!open_) history_.beginStep();
    open_ = true;
  }
  void close() noexcept {
    if (open_) history_.endStep();
    open_ = false;
  }

 private:
  UndoHistory& history_;
  bool open_ = false;
};

}  // namespace celbox
