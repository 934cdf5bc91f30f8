#include "program/undo_history.h"

#include <algorithm>
#include <new>

#include "program/drawing_view.h"

namespace celbox {

UndoHistory::UndoHistory(DrawingView& view, std::size_t byteLimit)
    : view_(view), drawing_(view.drawing()), byteLimit_(byteLimit) {
  drawing_.setJournal(this);
}

UndoHistory::~UndoHistory() {
  drawing_.setJournal(nullptr);
}

void UndoHistory::beginStep() {
  if (depth_++ > 0) return;
  savedRows_.clear();
  savedCells_.clear();
  savedWhole_.reset();
  savedColumns_ = drawing_.columns();
  drawing_.resetJournal();
  if (properties_ != nullptr) propertiesBefore_ = *properties_;
}

void UndoHistory::beforeChange(int row) {
  if (depth_ == 0 || savedWhole_) return;
  const std::span<const Cell> cells = drawing_.row(row);
  savedRows_.push_back(row);
  savedCells_.insert(savedCells_.end(), cells.begin(), cells.end());
}

void UndoHistory::beforeReplace() {
  if (depth_ == 0 || savedWhole_) return;
  // The rows saved so far already hold their cells from before the step: put them back first.
  auto whole = std::make_unique<Drawing>(drawing_);
  for (std::size_t i = 0; i < savedRows_.size(); ++i) {
    const Cell* from = savedCells_.data() + i * static_cast<std::size_t>(savedColumns_);
    std::span<Cell> row = whole->rowForWriting(savedRows_[i]);
    std::copy(from, from + savedColumns_, row.begin());
  }
  savedWhole_ = std::move(whole);
  savedRows_.clear();
  savedCells_.clear();
}

void UndoHistory::endStep() noexcept {
  if (depth_ == 0 || --depth_ > 0) return;
  try {
    closeStep();
  } catch (const std::bad_alloc&) {
    forget();  // no memory for the step: the history would no longer fit the drawing
  }
  savedRows_.clear();
  savedCells_.clear();
  savedRows_.shrink_to_fit();
  savedCells_.shrink_to_fit();
  savedWhole_.reset();
}

void UndoHistory::closeStep() {
  Step step;
  if (savedWhole_) {
    if (!savedWhole_->sameCells(drawing_)) step.whole = std::move(savedWhole_);
  } else {
    // The rows in the order of the drawing, so that runs join across rows.
    std::vector<std::size_t> order(savedRows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return savedRows_[a] < savedRows_[b]; });
    const auto columns = static_cast<uint32_t>(drawing_.columns());
    for (std::size_t i : order) {
      const int row = savedRows_[i];
      const Cell* before = savedCells_.data() + i * columns;
      const std::span<const Cell> now = drawing_.row(row);
      for (uint32_t column = 0; column < columns; ++column) {
        if (now[column] == before[column]) continue;
        const uint32_t position = static_cast<uint32_t>(row - 1) * columns + column;
        if (!step.runs.empty() && step.runs.back().start + step.runs.back().length == position) {
          ++step.runs.back().length;
        } else {
          step.runs.push_back({position, 1});
        }
        step.cells.push_back(before[column]);
      }
    }
  }
  if (properties_ != nullptr && *properties_ != propertiesBefore_) {
    step.properties = std::make_unique<DrawingProperties>(propertiesBefore_);
  }
  if (step.cells.empty() && !step.whole && !step.properties) return;  // nothing to undo
  step.runs.shrink_to_fit();
  step.cells.shrink_to_fit();
  for (const Step& gone : undone_) bytes_ -= BytesOf(gone);
  undone_.clear();  // a new change: what was undone cannot come back
  bytes_ += BytesOf(step);
  done_.push_back(std::move(step));
  while (done_.size() > kStepLimit || (bytes_ > byteLimit_ && done_.size() > 1)) {
    bytes_ -= BytesOf(done_.front());
    done_.pop_front();
  }
}

void UndoHistory::swapIn(Step& step) {
  bytes_ -= BytesOf(step);  // a whole drawing swapped in may hold another size
  swapCells(step);
  bytes_ += BytesOf(step);
}

void UndoHistory::swapCells(Step& step) {
  if (step.whole) {
    // The cells and size only: the properties go with their own part of the step.
    Drawing replaced = drawing_;
    DrawingProperties properties = drawing_.properties;
    drawing_ = std::move(*step.whole);
    drawing_.properties = std::move(properties);
    *step.whole = std::move(replaced);
    view_.fit();
  }
  const int columns = drawing_.columns();
  std::size_t n = 0;
  for (const Run& run : step.runs) {
    for (uint32_t i = run.start; i < run.start + run.length; ++i, ++n) {
      const int row = static_cast<int>(i / static_cast<uint32_t>(columns)) + 1;
      const int column = static_cast<int>(i % static_cast<uint32_t>(columns)) + 1;
      Cell replaced = drawing_.at(row, column);
      view_.put(row, column, step.cells[n]);
      step.cells[n] = replaced;
    }
  }
  if (step.properties && properties_ != nullptr) {
    std::swap(*step.properties, *properties_);
    view_.console().setIceColours(properties_->ice);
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
  bytes_ = 0;
}

std::size_t UndoHistory::BytesOf(const Step& step) {
  return sizeof(Step) + step.runs.capacity() * sizeof(Run) + step.cells.capacity() * sizeof(Cell) +
         (step.whole ? sizeof(Drawing) + step.whole->bytesHeld() : 0) +
         (step.properties ? sizeof(DrawingProperties) : 0);
}

}  // namespace celbox
