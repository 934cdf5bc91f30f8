#include "program/hot_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "console/console.h"
#include "control/startup.h"
#include "program/program.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

KeyEvent Key(uint8_t scanCode, bool extended = false) {
  KeyEvent k;
  k.scan = scanCode;
  k.extended = extended;
  return k;
}

std::vector<int> DueBindings(const HotKeyTable& table) {
  std::vector<int> due;
  for (int n = 1; n <= HotKeyTable::kBindings; ++n) {
    if (table.due(n)) due.push_back(n);
  }
  return due;
}

// The program's own table, as start-up sets it up.
class HotKeyBindings : public ::testing::Test {
 protected:
  HotKeyBindings() { SetUpHotKeys(p); }
  testing::ScriptedHost host;
  Program p{host.ports()};
};

TEST_F(HotKeyBindings, FixedKeysAreTakenWhateverTheFlags) {
  const uint8_t states[] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x40, 0x20, 0x6F, 0xFF};
  const int bound[] = {1, 2, 3, 5, 9, 10};
  for (int binding : bound) {
    for (uint8_t state : states) {
      HotKeyTable table = p.hotKeys;
      EXPECT_TRUE(table.take(Key(static_cast<uint8_t>(scan::kF1 + binding - 1)), state))
          << "F" << binding << " state " << int(state);
      EXPECT_EQ(DueBindings(table), std::vector<int>{binding});
    }
  }
}

TEST_F(HotKeyBindings, KeysThatNoBindingTakesGoOn) {
  const struct {
    KeyEvent key;
    const char* what;
  } cases[] = {{Key(scan::kF1 + 3), "F4 is not bound"},
               {Key(scan::kF11), "F11 is not bound"},
               {Key(scan::kF12, true), "F12 is not bound"},
               {Key(scan::kUp), "cursor keys are not bound"},
               {Key(0x30), "B alone"},
               {Key(0x1E), "A"}};
  for (const auto& c : cases) {
    HotKeyTable table = p.hotKeys;
    EXPECT_FALSE(table.take(c.key, 0x00)) << c.what;
    EXPECT_TRUE(DueBindings(table).empty()) << c.what;
  }
}

TEST_F(HotKeyBindings, DefinedKeysMatchTheirExactFlags) {
  constexpr uint8_t kAlt = 0x08, kCaps = 0x40, kNum = 0x20, kScroll = 0x10, kIns = 0x80;
  const struct {
    uint8_t scan, state;
    int binding;  // 0: not taken
  } cases[] = {
      {0x30, kAlt, binding::kAltB},
      {0x2E, kAlt, binding::kAltC},
      {0x32, kAlt, binding::kAltM},
      {0x14, kAlt, binding::kAltT},
      {0x30, kAlt | kScroll, binding::kAltB},  // Scroll Lock and Insert are ignored
      {0x30, kAlt | kIns, binding::kAltB},
      {0x30, kAlt | kCaps, 0},
      {0x30, kAlt | kNum, 0},
      {0x30, kAlt | 0x01, 0},  // right Shift
      {0x30, kAlt | 0x02, 0},  // left Shift
      {0x30, kAlt | 0x04, 0},
      {0x30, 0x00, 0},
      {scan::kEsc, 0x00, binding::kEsc},
      {scan::kEsc, kScroll, binding::kEsc},
      {scan::kEsc, kCaps, binding::kEscCaps},
      {scan::kEsc, kNum, 0},
      {scan::kEsc, kCaps | kNum, 0},
      {scan::kEsc, 0x02, 0},
      {scan::kEsc, 0x04, 0},
      {scan::kEsc, kAlt, 0},
      {scan::kEsc, kCaps | 0x01, 0},
      {scan::kCapsLock, 0x00, binding::kCapsLock},
      {scan::kNumLock, 0x00, binding::kNumLock},
      {scan::kScrollLock, 0x00, binding::kScrollLock},
      {scan::kScrollLock, kScroll, binding::kScrollLock},
      {scan::kCapsLock, 0x02, 0},  // with Shift Caps Lock switches as usual
      {scan::kCapsLock, kCaps, 0},
      {scan::kNumLock, kNum, 0},
      {0x2C, 0x04, binding::kCtrlZ},
      {0x15, 0x04, binding::kCtrlY},
      {0x2C, 0x04 | 0x01, binding::kCtrlShiftZ},  // either Shift
      {0x2C, 0x04 | kCaps, 0},
      {0x15, 0x04 | kNum, 0},
      {0x2C, 0x04 | kAlt, 0},
      {0x15, 0x00, 0},
  };
  for (const auto& c : cases) {
    HotKeyTable table = p.hotKeys;
    bool taken = table.take(Key(c.scan), c.state);
    EXPECT_EQ(taken, c.binding != 0) << "scan " << int(c.scan) << " state " << int(c.state);
    EXPECT_EQ(DueBindings(table), c.binding != 0 ? std::vector<int>{c.binding} : std::vector<int>{})
        << "scan " << int(c.scan) << " state " << int(c.state);
  }
}

TEST_F(HotKeyBindings, ExtendedPrefixTakesPartInTheMatch) {
  // The grey Esc does not exist, but an extended key with a defined scan code must not match a
  // definition without the 80h flag.
  EXPECT_FALSE(p.hotKeys.take(Key(scan::kEsc, true), 0x00));
  EXPECT_FALSE(p.hotKeys.take(Key(0x30, true), 0x08));
}

// Every key in every state that matters, through the set-up table: a binding that is on but no key
// reaches, or a key that reaches a binding that is off, is a fault of the set-up.
TEST_F(HotKeyBindings, TheBindingsThatAreOnAreExactlyThoseSomeKeyReaches) {
  const uint8_t states[] = {0x00,        shift::kLeftShift, shift::kCtrl,
                            shift::kAlt, shift::kCapsLock,  shift::kCtrl | shift::kRightShift};
  std::vector<bool> reached(HotKeyTable::kBindings + 1, false);
  for (int code = 1; code <= 0x58; ++code) {
    for (bool extended : {false, true}) {
      for (uint8_t state : states) {
        HotKeyTable table = p.hotKeys;
        if (!table.take(Key(static_cast<uint8_t>(code), extended), state)) continue;
        for (int n : DueBindings(table)) reached[n] = true;
      }
    }
  }
  for (int n = 1; n <= HotKeyTable::kBindings; ++n) {
    EXPECT_EQ(reached[n], p.hotKeys.state(n) == HotKeyTable::State::On) << "binding " << n;
  }
}

// The table on its own, with handlers that record what runs.
class HotKeyRules : public ::testing::Test {
 protected:
  void Bind(int binding, std::function<void()> extra = {}) {
    table.BindKey(binding, [this, binding, extra] {
      runs.push_back(binding);
      if (extra) extra();
    });
    table.KeyOn(binding);
  }
  void Press(int fkey) { table.take(Key(static_cast<uint8_t>(scan::kF1 + fkey - 1)), 0); }

  HotKeyTable table;
  std::vector<int> runs;
};

TEST_F(HotKeyRules, OneDueHandlerPerCallInTheOrderTheyBecameDue) {
  Bind(1);
  Bind(2);
  Bind(3);
  Press(2);
  Press(3);
  Press(1);
  Press(2);  // already due: not queued twice
  table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{2}));
  table.ServiceHotKeys();
  table.ServiceHotKeys();
  table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{2, 3, 1}));
}

TEST_F(HotKeyRules, APressWhileTheHandlerRunsIsRememberedOnceAndRunsItAgain) {
  Bind(1, [this] {
    if (runs.size() == 1) {
      Press(1);
      Press(1);
      table.ServiceHotKeys();  // its own binding is suspended: no re-entry
      EXPECT_EQ(table.state(1), HotKeyTable::State::Suspended);
      EXPECT_TRUE(table.remembered(1));
    }
  });
  Press(1);
  table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{1}));
  EXPECT_EQ(table.state(1), HotKeyTable::State::On);
  EXPECT_TRUE(table.due(1));
  EXPECT_FALSE(table.remembered(1));
  table.ServiceHotKeys();
  table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{1, 1}));
}

// A key whose presses count each runs once per press, in the order of all presses; a press
// while its handler runs waits behind it, and nothing overtakes it meanwhile.
TEST_F(HotKeyRules, EachPressOfACountingKeyRunsItsHandlerOnce) {
  Bind(2);
  Bind(1, [this] {
    if (runs.size() == 1) {
      Press(1);
      Press(2);
      table.ServiceHotKeys();  // F1 waits behind the running F1, F2 behind that
      EXPECT_EQ(runs, (std::vector<int>{1}));
      EXPECT_FALSE(table.serviceDue());
    }
  });
  table.CountEachPress(1);
  Press(1);
  for (int i = 0; i < 3; ++i) table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{1, 1, 2}));
  Press(1);
  Press(2);
  Press(1);
  Press(2);  // F2 keeps its one place
  for (int i = 0; i < 4; ++i) table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{1, 1, 2, 1, 2, 1}));
  EXPECT_TRUE(DueBindings(table).empty());

  Press(1);
  Press(1);
  table.KeyOff(1);  // forgets all its presses
  EXPECT_TRUE(DueBindings(table).empty());
}

TEST_F(HotKeyRules, HandlersOfOtherKeysNestInsideARunningHandler) {
  Bind(2, [this] { Press(1); });
  Bind(1, [this] {
    Press(2);
    table.ServiceHotKeys();
    runs.push_back(-1);  // back in the outer handler
  });
  Press(1);
  table.ServiceHotKeys();
  // 1 runs, 2 runs inside it; 2's press of F1 is remembered for the suspended 1.
  EXPECT_EQ(runs, (std::vector<int>{1, 2, -1}));
  EXPECT_EQ(DueBindings(table), std::vector<int>{1});
}

TEST_F(HotKeyRules, KeyOffForgetsPressesAndStopsTaking) {
  Bind(1, [this] {
    Press(1);
    table.KeyOff(1);
  });
  Bind(2);
  Press(1);
  Press(2);
  table.ServiceHotKeys();
  EXPECT_EQ(table.state(1),
            HotKeyTable::State::Off);  // the handler's KeyOff holds after it returns
  EXPECT_FALSE(table.remembered(1));
  EXPECT_FALSE(table.take(Key(scan::kF1), 0));

  table.KeyOff(2);  // a due binding is no longer due
  EXPECT_TRUE(DueBindings(table).empty());
  table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{1}));
}

TEST_F(HotKeyRules, HeldTableTakesPressesButRunsNothingUntilReleased) {
  Bind(5);
  table.setHeld(true);
  EXPECT_TRUE(table.take(Key(scan::kF1 + 4), 0));
  table.ServiceHotKeys();
  EXPECT_TRUE(runs.empty());
  table.setHeld(false);
  table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{5}));
}

TEST_F(HotKeyRules, AnAbandonedHandlerStaysSuspendedUntilResumed) {
  Bind(5, [this] {
    if (runs.size() == 1) throw Failure(53);
  });
  Bind(9);
  Press(5);
  EXPECT_THROW(table.ServiceHotKeys(), Failure);
  EXPECT_EQ(table.state(5), HotKeyTable::State::Suspended);
  Press(5);  // still taken, only remembered
  EXPECT_TRUE(DueBindings(table).empty());
  table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{5}));

  table.resumeSuspended();
  EXPECT_EQ(table.state(5), HotKeyTable::State::On);
  EXPECT_EQ(table.state(9), HotKeyTable::State::On);
  EXPECT_EQ(DueBindings(table), std::vector<int>{5});  // the remembered press
  table.ServiceHotKeys();
  EXPECT_EQ(runs, (std::vector<int>{5, 5}));
}

TEST_F(HotKeyRules, DefinitionsAreSearchedInOrderPastBindingsThatAreOff) {
  table.DefineKey(15, 0x00, 0x1E);
  table.DefineKey(16, 0x00, 0x1E);
  Bind(16);
  EXPECT_TRUE(table.take(Key(0x1E), 0));
  EXPECT_EQ(DueBindings(table), std::vector<int>{16});
}

TEST_F(HotKeyRules, EitherShiftInADefinitionMeansBoth) {
  table.DefineKey(24, 0x01, 0x1E);  // right Shift in the definition
  Bind(24);
  EXPECT_TRUE(table.take(Key(0x1E), 0x02));  // left Shift held
  table.DefineKey(25, 0x80, scan::kUp);      // the grey Up key
  Bind(25);
  EXPECT_TRUE(table.take(Key(scan::kUp, true), 0x00));
  EXPECT_EQ(DueBindings(table), (std::vector<int>{24, 25}));
}

TEST_F(HotKeyRules, BindingNumbersOutsideTheTableAreFailure5) {
  for (int bad : {0, HotKeyTable::kBindings + 1}) {
    try {
      table.KeyOn(bad);
      ADD_FAILURE() << bad;
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), 5);
    }
  }
  EXPECT_THROW(table.DefineKey(14, 0, 1), Failure);
  EXPECT_THROW(table.DefineKey(30, 0, 1), Failure);  // F11
  EXPECT_THROW(table.DefineKey(31, 0, 1), Failure);  // F12
  EXPECT_NO_THROW(table.DefineKey(32, 0, 1));        // the first one past them
}

}  // namespace
}  // namespace celbox
