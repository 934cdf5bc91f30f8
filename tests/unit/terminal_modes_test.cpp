/*
 * Checks the escape sequences that take the terminal over, take it again and give it back, as
 * plain strings and without a terminal. Small helpers turn each builder's output into a string,
 * and one test runs them over every combination of keyboard, Alt mode and shell settings. It reads
 * the modes out of the take-over itself, so a mode added there without its undoing fails here.
 */
#include "terminal/terminal_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace celbox {
namespace {

using Back = TerminalModeState::AltModeBack;

std::vector<TerminalModeState> EveryState() {
  std::vector<TerminalModeState> states;
  for (bool kitty : {false, true}) {
    for (Back back : {Back::Saved, Back::Set, Back::Reset}) {
      for (bool forShell : {false, true}) states.push_back({kitty, back, forShell});
    }
  }
  return states;
}

std::string TakeOver(const TerminalModeState& s) {
  // The array starts uninitialised; only the length the builder returns decides how much of it is
  // read.
  std::array<char, kTakeOverCapacity> bytes;
  return std::string(bytes.data(), BuildTakeOver(s, bytes));
}
std::string Retake(const TerminalModeState& s) {
  std::array<char, kRetakeCapacity> bytes;
  return std::string(bytes.data(), BuildRetake(s, bytes));
}
std::string GiveBack(const TerminalModeState& s) {
  std::array<char, kGiveBackCapacity> bytes;
  return std::string(bytes.data(), BuildGiveBack(s, bytes));
}

// Every private mode the take-over sets (CSI ? n h, or l for those it switches off) is undone
// by the giving back, after every mode set later was undone, and the alternate screen goes last.
TEST(TerminalModes, TheGivingBackUndoesEveryModeInTheReverseOrder) {
  for (const TerminalModeState& s : EveryState()) {
    SCOPED_TRACE(std::string(s.kittyKeyboard ? "kitty " : "") + "alt mode back " +
                 std::to_string(static_cast<int>(s.altModeBack)) + (s.forShell ? " shell" : ""));
    std::string on = TakeOver(s), off = GiveBack(s);
    std::size_t lastUndone = std::string::npos;
    for (std::size_t at = on.find("\x1b[?"); at != std::string::npos;
         at = on.find("\x1b[?", at + 1)) {
      std::size_t end = on.find_first_of("hlsr", at + 3);
      // For "\x1b[?1049h" at 0 the final letter is at 7, so the number is the four characters from
      // 3.
      std::string number = on.substr(at + 3, end - at - 3);
      if (on[end] == 's') continue;  // a save, put back by the Alt mode's undo
      SCOPED_TRACE("mode " + number);
      std::size_t undone = off.find("\x1b[?" + number);
      ASSERT_NE(undone, std::string::npos);
      if (number != "1036") {  // put back as reported, which may be set
        EXPECT_EQ(off[undone + 3 + number.size()], on[end] == 'h' ? 'l' : 'h');
      }
      // The walk goes forwards through the take-over, so the places found in the giving back have
      // to fall from one mode to the next.
      if (lastUndone != std::string::npos) {
        EXPECT_LT(undone, lastUndone) << "not in reverse order";
      }
      lastUndone = undone;
    }
    EXPECT_TRUE(off.ends_with("\x1b[?1049l")) << "the alternate screen is left last";
    EXPECT_EQ(on.find("\x1b[>25u") != std::string::npos, s.kittyKeyboard);
    EXPECT_EQ(off.find("\x1b[<u") != std::string::npos, s.kittyKeyboard);
    EXPECT_EQ(Retake(s), (s.kittyKeyboard ? "\x1b[<u" : "") + on)
        << "the flags popped before they are pushed again";
    EXPECT_TRUE(off.starts_with(s.kittyKeyboard ? "\x1b[?2026l\x1b[0m\x1b[<u"
                                                : "\x1b[?2026l\x1b[0m"));
    EXPECT_NE(off.find(s.forShell ? "\x1b[4 q" : "\x1b[0 q"), std::string::npos);
    // Indexed by the enumerator's number, so the order here has to follow that of AltModeBack.
    const char* back[] = {"\x1b[?1036r", "\x1b[?1036h", "\x1b[?1036l"};
    EXPECT_NE(off.find(back[static_cast<int>(s.altModeBack)]), std::string::npos);
  }
  EXPECT_EQ(KittyKeyboardOn(), "\x1b[>25u");
}

}  // namespace
}  // namespace celbox
