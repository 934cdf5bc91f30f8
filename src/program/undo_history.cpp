/*
 * Records a step by comparing the drawing before and after it, and replays it by swapping cells.
 * The outermost beginStep copies the cells and properties; the matching endStep compares the page
 * with that copy and queues the differences. Undo and redo swap the newest step of one list with
 * the page and move it to the other, so the page must then hold what the step left there.
 */
#include "program/undo_history.h"

#include <new>

#include "console/console.h"

namespace celbox {

// Positions count from 0 along the rows: 85 is row 2, column 6.
Cell UndoHistory::current(int position) const {
  return console_.cellAt(page_, kFirstRow + position / kColumns, 1 + position % kColumns);
}

void UndoHistory::beginStep() {
  if (depth_++ > 0) return;
  for (int i = 0; i < kCells; ++i) before_[i] = current(i);
  if (properties_ != nullptr) propertiesBefore_ = *properties_;
}

void UndoHistory::endStep() noexcept {
  // An end without an open step does nothing; an inner one only lowers the depth.
  if (depth_ == 0 || --depth_ > 0) return;
  try {
    closeStep();
  } catch (const std::bad_alloc&) {
    forget();  // no memory for the step: the history would no longer fit the drawing
  }
}

void UndoHistory::closeStep() {
  Step step;
  for (int i = 0; i < kCells; ++i) {
    if (current(i) == before_[i]) continue;
    // Changes at 5, 6 and 80 give the runs {5, 2} and {80, 1} with three cells. A run may cross a
    // row's end, as 79 and 80 do.
    if (!step.runs.empty() && step.runs.back().start + step.runs.back().length == i) {
      ++step.runs.back().length;
    } else {
      step.runs.push_back({static_cast<uint16_t>(i), 1});
    }
    step.cells.push_back(before_[i]);
  }
  if (properties_ != nullptr && *properties_ != propertiesBefore_) {
    step.properties = std::make_unique<DrawingProperties>(propertiesBefore_);
  }
  if (step.cells.empty() && !step.properties) return;  // nothing changed: no step to undo
  step.runs.shrink_to_fit();
  step.cells.shrink_to_fit();
  done_.push_back(std::move(step));
  if (done_.size() > kStepLimit) done_.pop_front();
  undone_.clear();  // a new change: what was undone cannot come back
}

void UndoHistory::swapIn(Step& step) {
  std::size_t n = 0;
  for (const Run& run : step.runs) {
    for (int i = run.start; i < run.start + run.length; ++i, ++n) {
      Cell replaced = current(i);
      console_.storeCell(page_, kFirstRow + i / kColumns, 1 + i % kColumns, step.cells[n]);
      step.cells[n] = replaced;
    }
  }
  if (step.properties && properties_ != nullptr) {
    std::swap(*step.properties, *properties_);
    console_.setIceColours(properties_->ice);
  }
}

bool UndoHistory::undo() {
  if (done_.empty()) return false;
  // The swap turns the step into its own reverse, which is what redo needs from the other list.
  swapIn(done_.back());
  undone_.push_back(std::move(done_.back()));
  done_.pop_back();
  return true;
}

bool UndoHistory::redo() {
  if (undone_.empty()) return false;
  swapIn(undone_.back());
  done_.push_back(std::move(undone_.back()));
  undone_.pop_back();
  return true;
}

void UndoHistory::forget() {
  done_.clear();
  undone_.clear();
}

std::size_t UndoHistory::bytesHeld() const {
  std::size_t bytes = 0;
  auto add = [&bytes](const Step& step) {
    bytes += sizeof(Step) + step.runs.capacity() * sizeof(Run) +
             step.cells.capacity() * sizeof(Cell) +
             (step.properties ? sizeof(DrawingProperties) : 0);
  };
  for (const Step& step : done_) add(step);
  for (const Step& step : undone_) add(step);
  return bytes;
}

}  // namespace celbox
