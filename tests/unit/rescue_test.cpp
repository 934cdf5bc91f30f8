#include "files/rescue.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "control/startup.h"
#include "files/save.h"
#include "program/program.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

// Ends the program from outside once the script has run to `endAt`.
class EndingHost : public testing::ScriptedHost {
 public:
  void pollInput(std::vector<InputEvent>& out, int waitMs) override {
    if (endAt >= 0 && now() >= endAt) throw EndFromOutside{signal};
    ScriptedHost::pollInput(out, waitMs);
  }
  double endAt = -1;
  int signal = SIGTERM;
};

// Paints code 137 (from the palette at column 10 of row 22) at row 2, column 3.
void Paint(EndingHost& host) {
  host.after(0.5).move(10, 22).after(0.1).click(10, 22);
  host.after(0.1).move(3, 2).after(0.1).click(3, 2).after(0.1).move(30, 10);
}

constexpr const char* kNotice = "celbox: the unsaved drawing was written to RESCUE.CBX";

TEST(Rescue, AChangedDrawingIsKeptWhenTheProgramIsEndedFromOutside) {
  struct Case {
    const char* what;
    std::function<void(EndingHost&)> script;
    int signal;
    bool kept;
  };
  const Case cases[] = {
      {"painted, then a signal", Paint, SIGTERM, true},
      {"painted, then the terminal gone", Paint, 0, true},
      {"nothing drawn", [](EndingHost& h) { h.after(1).move(30, 10); }, SIGHUP, false},
      {"painted and saved",
       [](EndingHost& h) {
         Paint(h);
         h.after(0.1).fkey(5).after(0.2).text("s").after(1).text("PIC").enter().after(3);
       },
       SIGTERM, false},
      {"painted, then a file loaded",
       [](EndingHost& h) {
         h.writeFile("OLD.CBX", "old\r\n");
         Paint(h);
         h.after(0.1).fkey(5).after(0.2).text("r").after(1).text("OLD").enter().after(3);
       },
       SIGTERM, false},
      {"painted, then the end chosen (during the farewell)",
       [](EndingHost& h) {
         Paint(h);
         h.after(0.1).esc().after(0.5).text("y").after(1);
       },
       SIGTERM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingHost host;
    Program p(host.ports());
    c.script(host);
    host.after(0.5).move(30, 11);  // the last step comes at the end
    host.endAt = host.scriptTime();
    host.signal = c.signal;
    testing::RunResult result = testing::RunScript(p);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.signal ? 128 + c.signal : 1);
    EXPECT_EQ(p.endSignal, c.signal);
    EXPECT_TRUE(host.restored());
    EXPECT_EQ(host.fileExists("RESCUE.CBX"), c.kept);
    EXPECT_EQ(p.rescueNotice, c.kept ? kNotice : "");
    if (c.kept) {
      EXPECT_TRUE(host.readFile("RESCUE.CBX").starts_with("\r\n  \x89\r\n\r\n"));
    }
  }
}

// What the program shows over the drawing for a while, a failure's notice or the first corner's
// marker, never reaches the rescue file: a drawing unchanged under it leaves no file, and a
// changed one is kept as it is under it, plain where it is plain.
TEST(Rescue, KeepsTheDrawingNotANoticeOrAMarkerOverIt) {
  struct Case {
    const char* what;
    const char* commandLine;
    std::function<void(EndingHost&)> script;  // ends where the end from outside comes
    bool kept;
  };
  const Case cases[] = {
      {"the notice of a missing start-up file", "NOPE", [](EndingHost&) {}, false},
      {"painted, then the notice of a missing file", "",
       [](EndingHost& h) {
         Paint(h);
         h.after(0.1).fkey(5).after(0.2).text("r").after(1).text("NOPE").enter().after(0.5);  // the name shown
       },
       true},
      {"the first corner of a box", "",
       [](EndingHost& h) { h.after(0.5).alt('b').after(0.2).move(5, 15).after(0.1).click(5, 15); },
       false},
      {"painted, then the first corner of a copy on the painted cell", "",
       [](EndingHost& h) {
         Paint(h);
         h.after(0.2).alt('c').after(0.2).move(3, 2).after(0.1).click(3, 2);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingHost host;
    Program p(host.ports());
    c.script(host);
    host.after(0.5).move(30, 11);  // half a second into the notice, or after the corner
    host.endAt = host.scriptTime();
    testing::RunResult result = testing::RunScript(p, c.commandLine);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 128 + SIGTERM);
    EXPECT_FALSE(host.fileExists("RESCUE.ANS"));
    EXPECT_EQ(host.fileExists("RESCUE.CBX"), c.kept);
    if (c.kept) {
      std::string kept = host.readFile("RESCUE.CBX");
      EXPECT_TRUE(kept.starts_with("\r\n  \x89\r\n\r\n")) << kept;
      EXPECT_EQ(kept.find("BAD FILE NAME"), std::string::npos) << kept;
    }
  }
}

// An exception from inside the program that is not a failure of its own ends it as an
// unrecoverable failure: the report, then the end, and the drawing (not the report) kept.
TEST(Rescue, AnEscapedExceptionIsAnUnrecoverableFailureThatKeepsTheDrawing) {
  struct Case {
    const char* what;
    std::function<void()> thrown;
    const char* report;
  };
  const Case cases[] = {
      {"no memory", [] { throw std::bad_alloc(); }, "Unrecoverable error-- 7 "},
      {"a length beyond a limit", [] { throw std::length_error("too long"); },
       "Unrecoverable error-- 5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingHost host;
    Program p(host.ports());
    host.onShell([&](const std::string&, const std::vector<std::string>&) { c.thrown(); });
    Paint(host);
    host.after(0.1).fkey(3).after(2);
    bool reportSeen = false;
    host.after(0.1).text("q");
    testing::RunResult result = testing::RunScript(p);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    for (int row = 1; row <= 25 && !reportSeen; ++row) {
      std::string text;
      for (const Cell& cell : host.lastFrame().cells[row - 1]) text += static_cast<char>(cell.ch);
      reportSeen = text.starts_with(c.report);
    }
    EXPECT_TRUE(reportSeen);
    EXPECT_TRUE(host.restored());
    EXPECT_TRUE(host.readFile("RESCUE.CBX").starts_with("\r\n  \x89\r\n\r\n"));
  }
}

// The rescue file and a save of the same drawing are the same bytes, a cell of code 0 (as a NUL
// in an ANSI file leaves it) included: both read the screen as a save reads it, a blank.
TEST(Rescue, WritesTheBytesASaveWrites) {
  struct Case {
    const char* what;
    uint8_t colours;
    const char* saved;
    const char* rescued;
  };
  const Case cases[] = {
      {"in bright white", 0x0F, "PIC.CBX", "RESCUE.CBX"},
      {"in colour", 0x1E, "PIC.ANS", "RESCUE.ANS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScriptedHost host;
    Program p(host.ports());
    SetUpDrawing(p);
    p.console.storeCell(kDrawingPage, 2, 3, Cell{'A', c.colours});
    p.console.storeCell(kDrawingPage, 2, 4, Cell{0, c.colours});
    p.console.storeCell(kDrawingPage, 2, 5, Cell{'B', c.colours});
    p.console.storeCell(kDrawingPage, 3, 1, Cell{0, c.colours});
    WriteRescueFile(p);
    host.after(0.1).text(c.saved).enter();
    p.toolRunning = true;
    SaveDrawing(p);
    std::string rescued = host.readFile(c.rescued);
    EXPECT_EQ(rescued, host.readFile(c.saved));
    std::string picture = rescued.substr(0, rescued.find('\x1a'));  // up to an ANSI file's SAUCE
    EXPECT_EQ(picture.find('\0'), std::string::npos) << picture;
  }
}

// The names the rescue takes are its own: a link at one of them (one that leads nowhere too) or
// the name in other letters makes it take the next number, in the same directory, and nothing is
// written through the link.
TEST(Rescue, TakesTheNextNumberPastAnyEntryThatHasTheName) {
  testing::ScriptedHost host;
  Program p(host.ports());
  SetUpDrawing(p);
  const std::string elsewhere = host.directory() + "/elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::create_symlink("elsewhere/planted.cbx", host.directory() + "/RESCUE.CBX");
  host.writeFile("rescue1.cbx", "someone's");
  p.console.storeCell(kDrawingPage, 2, 3, Cell{'A', 0x0F});
  WriteRescueFile(p);
  EXPECT_EQ(p.rescueNotice, "celbox: the unsaved drawing was written to RESCUE2.CBX");
  EXPECT_TRUE(host.readFile("RESCUE2.CBX").starts_with("\r\n  A"));
  EXPECT_EQ(host.readFile("rescue1.cbx"), "someone's");
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/planted.cbx"));
}

}  // namespace
}  // namespace celbox
