#include "window/x_compose.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace celbox {
namespace {

TEST(XCompose, TheInputMethodNamedByTheLocaleModifiers) {
  struct Case {
    const char* modifiers;
    const char* name;
  };
  const Case cases[] = {
      {nullptr, ""}, {"", ""}, {"@im=none", "none"}, {"@im=uim@other=x", "uim"}, {"@other=x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputMethodName(c.modifiers), c.name) << (c.modifiers ? c.modifiers : "(none)");
  }
  // An input method that SDL reaches by D-Bus leaves the X one to compose.
  EXPECT_EQ(SdlLocaleModifiers("@im=ibus"), "@im=none");
  EXPECT_EQ(SdlLocaleModifiers("@im=fcitx"), "@im=none");
  EXPECT_EQ(SdlLocaleModifiers("@im=uim"), "");
  EXPECT_EQ(SdlLocaleModifiers(nullptr), "");
}

void SetOrUnset(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

std::string Value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "(none)";
}

// SDL's input method is given the empty table only where libX11 itself would compose and no
// input method of D-Bus may be asked first; the user's own table comes back after.
TEST(XCompose, SdlStartsWithAnEmptyTableOnlyWhereTheProgramComposesAfter) {
  struct Case {
    bool allowed;
    const char* xmodifiers;
    const char* ownTable;
    bool deferred;
  };
  const Case cases[] = {
      {true, nullptr, nullptr, true},
      {true, "@im=none", nullptr, true},
      {true, "@im=ibus", nullptr, true},
      {true, nullptr, "/home/ann/.XCompose-mine", true},
      {true, "@im=uim", nullptr, false},
      {false, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.allowed ? "allowed, " : "not allowed, ") +
                 (c.xmodifiers ? c.xmodifiers : "no modifiers") + ", " +
                 (c.ownTable ? c.ownTable : "no table of the user's"));
    SetOrUnset("XMODIFIERS", c.xmodifiers);
    SetOrUnset("XCOMPOSEFILE", c.ownTable);
    const std::string before = Value("XCOMPOSEFILE");
    {
      XCompose::Deferral deferral(c.allowed);
      EXPECT_EQ(deferral.deferred(), c.deferred);
      EXPECT_EQ(Value("XCOMPOSEFILE"), c.deferred ? "/dev/null" : before);
    }
    EXPECT_EQ(Value("XCOMPOSEFILE"), before);
  }
  unsetenv("XMODIFIERS");
  unsetenv("XCOMPOSEFILE");
}

}  // namespace
}  // namespace celbox
