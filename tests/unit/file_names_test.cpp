#include "files/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace celbox {
namespace {

TEST(ValidateFileNameTest, WholeTableOfNames) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"pic", "pic.CBX"},
      {"PIC.TXT", "PIC.TXT"},
      {"PIC.", "PIC."},
      {"C:\\DRAW\\PIC", "C:\\DRAW\\PIC.CBX"},
      {"C:\\MY.DIR\\PIC", "C:\\MY.DIR\\PIC.CBX"},
      {"A:PIC", "A:PIC.CBX"},
      {"A:", ""},
      {"C:\\DRAW\\", ""},
      {"ABCDEFGH", "ABCDEFGH.CBX"},
      {"ABCDEFGHI", "ABCDEFGHI"},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {"ABCDEFGHIJKLM", ""},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT"},
      {"ABCDEFGHI.TX", ""},
      {"A.B.C", ""},
      {"MY PIC", ""},
      {" PIC", " PIC.CBX"},
      {"PIC ", "PIC .CBX"},
      {"PIC:X", ""},
      {":PIC", ":PIC.CBX"},
      {"A:B:C", ""},
      {"DIR/PIC", "DIR/PIC.CBX"},
      {"$lpt1", "$lpt1"},
      {"$X.TXT", "$X.TXT"},
      // Only blanks are trimmed, and only the base name is judged.
      {"\tPIC", "\tPIC.CBX"},
      {"C:\\MY DIR\\A.B\\PIC", "C:\\MY DIR\\A.B\\PIC.CBX"},
      {"$", "$"},
  };
  for (const Case& c : cases) {
    std::string name = c.in;
    ValidateFileName(name);
    EXPECT_EQ(name, c.out) << "name passed in: \"" << c.in << "\"";
  }
}

}  // namespace
}  // namespace celbox
