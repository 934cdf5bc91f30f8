#include "tools/box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/tool_rig.h"

namespace celbox {
namespace {

using testing::ToolRig;

struct BoxCase {
  const char* name;
  std::string currentChar;
  int c1, r1, c2, r2;
  std::vector<std::string> rows;  // from the top row, columns left..right
};

TEST(BoxHandler, DrawsEachStyleAndShapeInTheCurrentColour) {
  const BoxCase cases[] = {
      {"nothing chosen",
       "",
       10,
       5,
       14,
       7,
       {"\xDA\xC4\xC4\xC4\xBF", "\xB3   \xB3", "\xC0\xC4\xC4\xC4\xD9"}},
      {"double",
       "\xBB",
       10,
       5,
       14,
       7,
       {"\xC9\xCD\xCD\xCD\xBB", "\xBA   \xBA", "\xC8\xCD\xCD\xCD\xBC"}},
      {"double horizontal",
       "\xD4",
       10,
       5,
       14,
       7,
       {"\xD5\xCD\xCD\xCD\xB8", "\xB3   \xB3", "\xD4\xCD\xCD\xCD\xBE"}},
      {"double vertical",
       "\xBD",
       14,
       7,
       10,
       5,
       {"\xD6\xC4\xC4\xC4\xB7", "\xBA   \xBA", "\xD3\xC4\xC4\xC4\xBD"}},
      {"asterisk", "*", 10, 5, 13, 7, {"****", "*  *", "****"}},
      {"edge piece", "\xC4", 10, 5, 12, 7, {"\xC4\xC4\xC4", "\xC4 \xC4", "\xC4\xC4\xC4"}},
      {"junction piece", "\xC5", 10, 5, 12, 6, {"\xC5\xC5\xC5", "\xC5\xC5\xC5"}},
      {"one column", "", 10, 5, 10, 8, {"\xBF", "\xB3", "\xB3", "\xD9"}},
      {"one row", "", 10, 5, 14, 5, {"\xC0\xC4\xC4\xC4\xD9"}},
      {"one cell", "\xC9", 10, 5, 10, 5, {"\xBC"}},
      {"two rows", "", 10, 5, 13, 6, {"\xDA\xC4\xC4\xBF", "\xC0\xC4\xC4\xD9"}},
      {"full width",
       "",
       1,
       1,
       80,
       2,
       {"\xDA" + std::string(78, '\xC4') + "\xBF", "\xC0" + std::string(78, '\xC4') + "\xD9"}},
  };
  for (const BoxCase& c : cases) {
    ToolRig rig(12);
    rig.p.currentChar = c.currentChar;
    rig.click(c.c1, c.r1).click(c.c2, c.r2);
    ASSERT_TRUE(rig.run([&] { BoxHandler(rig.p); })) << c.name;
    int left = std::min(c.c1, c.c2), top = std::min(c.r1, c.r2);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      int row = top + static_cast<int>(i);
      for (std::size_t j = 0; j < c.rows[i].size(); ++j) {
        int column = left + static_cast<int>(j);
        uint8_t code = static_cast<uint8_t>(c.rows[i][j]);
        // Outline cells in the current colour; the inside is left as it was.
        EXPECT_EQ(rig.cell(row, column), (Cell{code, uint8_t(code == ' ' ? 7 : 12)}))
            << c.name << " at row " << row << ", column " << column;
      }
    }
  }
}

TEST(BoxHandler, BlankCharacterOverwritesTheOutlineWithBlanks) {
  ToolRig rig(12);
  for (int row = 5; row <= 7; ++row) rig.put(row, 10, "xxx", 4);
  rig.p.currentChar = " ";
  rig.click(10, 5).click(12, 7);
  ASSERT_TRUE(rig.run([&] { BoxHandler(rig.p); }));
  EXPECT_EQ(rig.text(5, 10, 12), "   ");
  EXPECT_EQ(rig.text(6, 10, 12), " x ");
  EXPECT_EQ(rig.text(7, 10, 12), "   ");
  EXPECT_EQ(rig.cell(6, 10), (Cell{' ', 12}));
  EXPECT_EQ(rig.cell(6, 11), (Cell{'x', 4}));
}

TEST(BoxHandler, BoxReachingColumn80WritesNothingOnTheNextRow) {
  ToolRig rig;
  rig.put(6, 1, "a", 4);
  rig.put(8, 1, "b", 4);
  rig.click(78, 5).click(80, 7);
  ASSERT_TRUE(rig.run([&] { BoxHandler(rig.p); }));
  EXPECT_EQ(rig.text(5, 78, 80), "\xDA\xC4\xBF");
  EXPECT_EQ(rig.text(6, 78, 80), "\xB3 \xB3");
  EXPECT_EQ(rig.text(7, 78, 80), "\xC0\xC4\xD9");
  EXPECT_EQ(rig.cell(6, 1), (Cell{'a', 4}));
  EXPECT_EQ(rig.cell(8, 1), (Cell{'b', 4}));
}

TEST(BoxHandler, BoxOnTheBarRowsIsCoveredByTheRedrawnBar) {
  ToolRig rig;
  std::string bar22 = rig.text(22, 1, 80), bar23 = rig.text(23, 1, 80);
  rig.click(10, 20).click(14, 23);
  ASSERT_TRUE(rig.run([&] { BoxHandler(rig.p); }));
  EXPECT_EQ(rig.text(20, 10, 14), "\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(rig.text(21, 10, 14), "\xB3   \xB3");
  EXPECT_EQ(rig.text(22, 1, 80), bar22);
  EXPECT_EQ(rig.text(23, 1, 80), bar23);
}

TEST(BoxHandler, EndsWithTheBarRedrawnModeClearedAndPointerShownAfterTheDelay) {
  ToolRig rig(11);
  rig.click(10, 5).click(14, 7);
  const double secondClick = 0.2;  // two click() steps of 0.1 s each
  rig.p.leftDown = true;
  ASSERT_TRUE(rig.run([&] { BoxHandler(rig.p); }));
  EXPECT_GE(rig.host.now(), secondClick - 0.05 + 0.25);
  EXPECT_FALSE(rig.p.toolRunning);
  EXPECT_FALSE(rig.p.leftDown);
  EXPECT_TRUE(rig.p.mouse.pointerShown());
  EXPECT_EQ(rig.cell(22, 1), (Cell{128, 14}));  // the prompt is gone
  EXPECT_EQ(rig.p.console.foreground(), 11);
}

TEST(BoxHandler, EscWhilePickingDrawsNothingAndKeepsTheMarker) {
  ToolRig rig;
  rig.put(5, 10, "A", 4);
  rig.click(10, 5).host.after(0.1).esc().after(0.05);
  rig.click(14, 7);
  ASSERT_TRUE(rig.run([&] { BoxHandler(rig.p); }));
  EXPECT_EQ(rig.cell(5, 10), (Cell{'A', 112}));
  EXPECT_EQ(rig.text(7, 10, 14), "     ");
  EXPECT_FALSE(rig.p.toolRunning);
  EXPECT_EQ(rig.cell(22, 1), (Cell{128, 14}));
}

}  // namespace
}  // namespace celbox
