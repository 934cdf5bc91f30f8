#include "tools/drawing_size.h"

#include <gtest/gtest.h>

#include <string>

#include "program/program.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

TEST(DrawingSize, TheTypedSizeWithinTheLimits) {
  using Size = std::optional<std::pair<int, int>>;
  const struct {
    const char* typed;
    Size size;
  } cases[] = {
      {"160x400", std::pair{160, 400}}, {"80X21", std::pair{80, 21}},
      {"1 1", std::pair{1, 1}},         {"3000,20000", std::pair{3000, 20000}},
      {"3001x20", std::nullopt},        {"80x20001", std::nullopt},
      {"0x5", std::nullopt},            {"80x", std::nullopt},
      {"x21", std::nullopt},            {"80x21x3", std::nullopt},
      {"-80x21", std::nullopt},         {"", std::nullopt},
      {"99999999999x1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDrawingSize(c.typed), c.size) << c.typed;
}

// Alt-S sets the size (one undo step), a size past the limits rings and is kept for editing,
// Esc keeps the size there is.
TEST(DrawingSize, AltSSetsTheSizeAndUndoGivesItBack) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.after(0.2).move(5, 5).after(0.1).alt('s').after(0.1);
  for (int i = 0; i < 5; ++i) host.text("\b");
  host.text("160x400").enter().after(0.2).move(6, 5);
  host.after(0.1).alt('s').after(0.1).text("0000").enter().after(0.1).esc().after(0.3).move(7, 5);
  ASSERT_FALSE(testing::RunScript(p).exited);
  EXPECT_EQ(p.drawing.columns(), 160);
  EXPECT_EQ(p.drawing.rows(), 400);
  EXPECT_EQ(host.bells(), 1);
  EXPECT_TRUE(p.history.undo());
  EXPECT_EQ(p.drawing.columns(), 80);
  EXPECT_EQ(p.drawing.rows(), 21);
}

// Beside a drawing smaller than the page nothing is painted: the page shows only the drawing.
TEST(DrawingSize, NothingIsPaintedBesideASmallDrawing) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.after(0.2).move(5, 5).after(0.1).alt('s').after(0.1);
  for (int i = 0; i < 5; ++i) host.text("\b");
  host.text("10x5").enter().after(0.3).click(1, 22).after(0.1);  // a character from the palette
  host.click(3, 3).after(0.1).click(20, 3).after(0.1).click(3, 12).after(0.2).move(6, 6);
  ASSERT_FALSE(testing::RunScript(p).exited);
  ASSERT_EQ(p.drawing.columns(), 10);
  EXPECT_NE(p.drawing.at(3, 3).ch, ' ');
  EXPECT_TRUE(p.console.cellAt(kDrawingPage, 3, 20) == (Cell{' ', 7}));
  EXPECT_TRUE(p.console.cellAt(kDrawingPage, 12, 3) == (Cell{' ', 7}));

  // Nor is text typed there.
  testing::ScriptedHost typed;
  Program q{typed.ports()};
  typed.after(0.2).move(5, 5).after(0.1).alt('s').after(0.1);
  for (int i = 0; i < 5; ++i) typed.text("\b");
  typed.text("10x5").enter().after(0.3).move(8, 2).after(0.1).alt('t').after(0.1).text("abcdef");
  typed.after(0.1).esc().after(0.3).move(6, 6);
  ASSERT_FALSE(testing::RunScript(q).exited);
  EXPECT_EQ(q.drawing.at(2, 8).ch, 'a');
  EXPECT_EQ(q.drawing.at(2, 10).ch, 'c');
  EXPECT_TRUE(q.console.cellAt(kDrawingPage, 2, 11) == (Cell{' ', 7}));
}

}  // namespace
}  // namespace celbox
