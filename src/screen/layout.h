// Where the bottom bar's rows and the prompts sit on the 80 x 25 screen, below the drawing's
// rows 1 to 21.
#pragma once

namespace celbox::layout {

// The palette's two rows; a running tool writes its instructions over the upper one.
inline constexpr int kPaletteTopRow = 22, kPaletteBottomRow = 23;
inline constexpr int kToolPromptRow = kPaletteTopRow;
// The status line: "MOUSE: L=draw R=erase" from its first column, the pointer's cell and the
// current character from kQuestionColumn on while the pointer moves.
inline constexpr int kStatusRow = 24;
// Where a question starts ("Save, Retrieve or Print? ", the exit question) and the status text
// after the mouse's legend; text mode's notice starts there on the row above.
inline constexpr int kQuestionColumn = 23;

}  // namespace celbox::layout
