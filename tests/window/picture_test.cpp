// celbox --png: the built program's pictures, read back with libpng, beside ansilove's pictures
// of the same files as an independent reader and painter.
#include "base/sauce.h"
#include "window/picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/x_server.h"
#include "test_font.h"

namespace celbox::testing {
namespace {

namespace fs = std::filesystem;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // three bytes a pixel, row by row
  uint32_t at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  }
};

Picture Read(const std::string& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return picture;
  picture = {static_cast<int>(image.width), static_cast<int>(image.height), std::move(rgb)};
  return picture;
}

struct Ran {
  int status = -1;
  std::string errors;
};

// The program with these arguments, in `directory`, under `limit` (prlimit's arguments) if given.
Ran Celbox(const std::vector<std::string>& args, const fs::path& directory,
           const std::string& limit = {}) {
  std::string command = "cd '" + directory.string() + "' && ";
  if (!limit.empty()) command += "prlimit " + limit + " ";
  command += CELBOX_BINARY;
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " 2>&1";
  Ran run;
  std::FILE* out = popen(command.c_str(), "r");
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) run.errors += buffer;
  int status = pclose(out);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = fs::temp_directory_path() / ("celbox-png-" + std::to_string(getpid()));
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(directory / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream in(directory / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path directory;
};

// Every colour as foreground on every background, in a full block and a letter, then box, shade
// and blinking characters.
std::string ColoursFile() {
  std::string file;
  for (int background = 0; background < 8; ++background) {
    for (int colour = 0; colour < 16; ++colour) {
      file += "\x1b[0;" + std::string(colour > 7 ? "1;" : "") + std::to_string(30 + colour % 8) +
              ";" + std::to_string(40 + background) + "m\xdb" + "A";
    }
    file += "\x1b[0m \xc9\xcd\xbb\xb0\xb1\xb2\xdc\xdf \x1b[5;31;47mblink\x1b[0m\r\n";
  }
  return file;
}

// The codes 32..255 on blue, 64 a row.
std::string CodesFile() {
  std::string file = "\x1b[0;37;44m";
  for (int code = 32; code < 256; ++code) {
    file += static_cast<char>(code);
    if (code % 64 == 31) file += "\r\n";
  }
  return file + "\x1b[0m\r\n";
}

// The colours found in a cell of 8 x 16 pixels.
std::set<uint32_t> CellColours(const Picture& picture, int row, int column) {
  std::set<uint32_t> colours;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) colours.insert(picture.at(column * 8 + x, row * 16 + y));
  }
  return colours;
}

TEST_F(PictureTest, AgreesWithAnsilovesPictureOfTheSameFile) {
  if (!Installed("ansilove")) GTEST_SKIP() << "needs ansilove";
  struct Case {
    const char* name;
    std::string file;
    // Pixel for pixel; else cell for cell in their colours, since the two VGA fonts differ in a
    // few dozen glyphs (the ROM's broken bar for '|', for one).
    bool pixels;
  };
  const Case cases[] = {{"COLOURS.ANS", ColoursFile(), true}, {"CODES.ANS", CodesFile(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.file);
    ASSERT_EQ(std::system(("ansilove -q -o '" + (directory / "theirs.png").string() + "' '" +
                           (directory / c.name).string() + "'")
                              .c_str()),
              0);
    Ran run = Celbox({"--png", c.name, "ours.png"}, directory);
    ASSERT_EQ(run.status, 0) << run.errors;
    Picture ours = Read((directory / "ours.png").string());
    Picture theirs = Read((directory / "theirs.png").string());
    ASSERT_EQ(ours.width, 640);
    ASSERT_EQ(ours.height, 336);
    ASSERT_EQ(theirs.width, 640);
    ASSERT_GT(theirs.height, 0);
    ASSERT_LE(theirs.height, 336);
    // Theirs ends with the file's last row; below it ours is the empty drawing's black.
    for (int y = 0; y < ours.height; ++y) {
      for (int x = 0; x < ours.width; ++x) {
        if (y >= theirs.height) {
          ASSERT_EQ(ours.at(x, y), 0u) << x << "," << y;
        } else if (c.pixels) {
          ASSERT_EQ(ours.at(x, y), theirs.at(x, y)) << x << "," << y;
        }
      }
    }
    if (!c.pixels) {
      for (int row = 0; row < theirs.height / 16; ++row) {
        for (int column = 0; column < 80; ++column) {
          ASSERT_EQ(CellColours(ours, row, column), CellColours(theirs, row, column))
              << "row " << row + 1 << ", column " << column + 1;
        }
      }
    }
  }
}

// With iCE colours bit 7 is a bright background: every colour on every one of the 16
// backgrounds, painted as the window paints an iCE drawing, beside ansilove's iCE rendering.
TEST_F(PictureTest, IceColoursAgreeWithAnsilovesIceRendering) {
  if (!Installed("ansilove")) GTEST_SKIP() << "needs ansilove";
  // The SGR number of each PC colour: the PC counts blue, green, red; ANSI red, green, blue.
  const int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string file;
  Frame frame;
  for (int background = 0; background < 16; ++background) {
    for (int colour = 0; colour < 16; ++colour) {
      file += "\x1b[0;" + std::string(colour > 7 ? "1;" : "") + (background > 7 ? "5;" : "") +
              std::to_string(30 + kAnsiOf[colour % 8]) + ";" +
              std::to_string(40 + kAnsiOf[background % 8]) + "m\xdb" + "A";
      const auto attr = static_cast<uint8_t>(background << 4 | colour);
      frame.cells[background][colour * 2] = {0xDB, attr};
      frame.cells[background][colour * 2 + 1] = {'A', attr};
    }
    file += "\x1b[0m\r\n";
  }
  write("ICE.ANS", file);
  ASSERT_EQ(std::system(("ansilove -q -i -o '" + (directory / "theirs.png").string() + "' '" +
                         (directory / "ICE.ANS").string() + "'")
                            .c_str()),
            0);
  PictureOptions options;
  options.rows = 16;
  options.ice = true;
  std::string error;
  ASSERT_TRUE(WritePicture(TestFont(), frame, options, (directory / "ours.png").string(), error))
      << error;
  Picture ours = Read((directory / "ours.png").string());
  Picture theirs = Read((directory / "theirs.png").string());
  ASSERT_EQ(ours.width, theirs.width);
  ASSERT_EQ(ours.height, theirs.height);
  for (int y = 0; y < ours.height; ++y) {
    for (int x = 0; x < ours.width; ++x) ASSERT_EQ(ours.at(x, y), theirs.at(x, y)) << x << "," << y;
  }
}

// A file with a font and a palette of its own: both painters draw with them, so the pictures agree
// pixel for pixel, every glyph and colour the file's.
TEST_F(PictureTest, AFilesOwnFontAndPaletteAgreeWithAnsilove) {
  if (!Installed("ansilove")) GTEST_SKIP() << "needs ansilove";
  auto word = [](int value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  };
  std::string font, dac, cells;
  for (int c = 0; c < 256; ++c) {
    for (int y = 0; y < 16; ++y) font += static_cast<char>((c * 7 + y * 13) * 29 % 251);
  }
  for (int i = 0; i < 48; ++i) dac += static_cast<char>((i * 11 + 5) % 64);
  for (int i = 0; i < 80 * 21; ++i) {
    cells += static_cast<char>(i % 256);
    cells += static_cast<char>(i * 37 % 256);
  }
  std::string idfCells = cells;
  for (std::size_t i = 0; i < idfCells.size(); i += 2) {
    if (idfCells[i] == '\x01') idfCells[i] = '\x02';
  }
  std::string artworxPalette;
  for (int i = 0; i < 192; ++i) artworxPalette += static_cast<char>((i * 5 + 3) % 64);
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      // Palette, font and non-blink (iCE) in the header.
      {"OWN.XB",
       std::string("XBIN\x1a", 5) + word(80) + word(21) + '\x10' + '\x0b' + dac + font + cells},
      {"OWN.ADF", '\x01' + artworxPalette + font + cells},
      // Its font and palette at the end; ansilove takes every character 1 for a run's mark.
      {"OWN.IDF", std::string("\x04" "1.4", 4) + word(0) + word(0) + word(79) + word(20) +
                      idfCells + font + dac},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, c.file);
    ASSERT_EQ(std::system(("ansilove -q -o '" + (directory / "theirs.png").string() + "' '" +
                           (directory / c.name).string() + "'")
                              .c_str()),
              0);
    Ran run = Celbox({"--png", c.name, "ours.png"}, directory);
    ASSERT_EQ(run.status, 0) << run.errors;
    Picture ours = Read((directory / "ours.png").string());
    Picture theirs = Read((directory / "theirs.png").string());
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    for (int y = 0; y < ours.height; ++y) {
      for (int x = 0; x < ours.width; ++x)
        ASSERT_EQ(ours.at(x, y), theirs.at(x, y)) << x << "," << y;
    }
  }
}

TEST_F(PictureTest, ScaleRepeatsEachPixelAndTheScreenHasAllItsRows) {
  write("COLOURS.ANS", ColoursFile());
  ASSERT_EQ(Celbox({"--png", "COLOURS.ANS"}, directory).status, 0);  // to COLOURS.png
  ASSERT_EQ(Celbox({"--scale", "3", "--png", "COLOURS.ANS", "big.png"}, directory).status, 0);
  Picture one = Read((directory / "COLOURS.png").string());
  Picture three = Read((directory / "big.png").string());
  ASSERT_EQ(three.width, 3 * 640);
  ASSERT_EQ(three.height, 3 * 336);
  for (int y = 0; y < three.height; ++y) {
    for (int x = 0; x < three.width; ++x) ASSERT_EQ(three.at(x, y), one.at(x / 3, y / 3));
  }

  // The whole screen as the program starts with the drawing: the drawing on top, the palette
  // and the status line below.
  ASSERT_EQ(Celbox({"--png", "--screen", "COLOURS.ANS", "screen.png"}, directory).status, 0);
  Picture screen = Read((directory / "screen.png").string());
  ASSERT_EQ(screen.width, 640);
  ASSERT_EQ(screen.height, 400);
  for (int x = 0; x < 640; ++x) {
    for (int y = 0; y < 16 * 8; ++y) ASSERT_EQ(screen.at(x, y), one.at(x, y)) << x << "," << y;
  }
  EXPECT_NE(CellColours(screen, 23, 0), std::set<uint32_t>{0});  // "M" of "MOUSE: ..."
}

// A drawing larger than the screen is pictured whole: as wide and as tall as the drawing, its
// last cell where it is; the screen's picture stays the screen.
TEST_F(PictureTest, AWholeDrawingOfAnySize) {
  std::string file = "\x1b[44m\x1b[300;150H\xdb\x1b[0m\x1a";
  SauceRecord record;
  record.tInfo1 = 150;
  record.tInfo2 = 300;
  write("TALL.ANS", file + EncodeSauce(record));
  ASSERT_EQ(Celbox({"--png", "TALL.ANS", "tall.png"}, directory).status, 0);
  Picture tall = Read((directory / "tall.png").string());
  ASSERT_EQ(tall.width, 150 * 8);
  ASSERT_EQ(tall.height, 300 * 16);
  EXPECT_EQ(CellColours(tall, 299, 149), std::set<uint32_t>{0xAAAAAA});  // grey block
  EXPECT_EQ(CellColours(tall, 298, 149), std::set<uint32_t>{0});
  ASSERT_EQ(Celbox({"--png", "--screen", "TALL.ANS", "screen.png"}, directory).status, 0);
  Picture screen = Read((directory / "screen.png").string());
  EXPECT_EQ(screen.width, 640);
  EXPECT_EQ(screen.height, 400);
}

TEST_F(PictureTest, BadInputIsAClearErrorThatLeavesEveryFileAsItWas) {
  write("DRAWING.CBX", "  x\r\n");
  write("old.png", "the picture before");
  fs::create_directories(directory / "folder");
  // Nodes a picture must never replace: a FIFO, and a device through a link of the user's own.
  ASSERT_EQ(mkfifo((directory / "fifo.png").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", directory / "null.png");
  struct Case {
    std::vector<std::string> args;
    std::string limit;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"--png", "MISSING.CBX", "x.png"}, "", 1, "celbox: MISSING.CBX: File not found"},
      {{"--png", "DRAWING.CBX", "none/x.png"}, "", 1,
       "cannot write none/x.png: a directory on the way does not exist"},
      {{"--png", "DRAWING.CBX", "folder"}, "", 1,
       "cannot write folder: it is there and is not a regular file"},
      {{"--png", "DRAWING.CBX", "fifo.png"}, "", 1,
       "cannot write fifo.png: it is there and is not a regular file"},
      {{"--png", "DRAWING.CBX", "null.png"}, "", 1,
       "cannot write null.png: it is there and is not a regular file"},
      // A disk that fills up: the old picture stays as it was.
      {{"--png", "DRAWING.CBX", "old.png"}, "--fsize=100", 1, "cannot write old.png: Disk full"},
      {{"--png", "DRAWING.CBX", "--scale", "0"}, "", 2, "invalid argument '0' for '--scale'"},
      {{"--png", "DRAWING.CBX", "--scale=x"}, "", 2, "invalid argument 'x' for '--scale'"},
      {{"--png"}, "", 2, "'--png' needs a drawing"},
      {{"--png", "a", "b", "c"}, "", 2, "'--png' needs a drawing"},
      {{"--screen", "DRAWING.CBX"}, "", 2, "option '--screen' needs '--png'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    if (!c.limit.empty() && !Installed("prlimit")) continue;
    Ran run = Celbox(c.args, directory, c.limit);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(read("old.png"), "the picture before");
    EXPECT_TRUE(fs::is_empty(directory / "folder"));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"DRAWING.CBX", "old.png", "folder", "fifo.png",
                                            "null.png"}));
    EXPECT_EQ(fs::status(directory / "fifo.png").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  }
}

// The picture's name is walked as a save's is: another user's link in a shared sticky directory,
// in the middle or at the end of the name, is not followed, and what it names stays as it was.
TEST_F(PictureTest, APlantedLinkInThePictureNameIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  constexpr uid_t kOther = 54321;
  write("DRAWING.CBX", "  x\r\n");
  fs::create_directories(directory / "shared");
  fs::permissions(directory / "shared", static_cast<fs::perms>(01777));
  fs::create_directories(directory / "victim");
  write("victim/x.png", "the victim's");
  fs::create_symlink(directory / "victim", directory / "shared/dir");
  fs::create_symlink(directory / "victim/x.png", directory / "shared/x.png");
  for (const char* link : {"shared/dir", "shared/x.png"}) {
    ASSERT_EQ(lchown((directory / link).c_str(), kOther, kOther), 0);
  }
  for (const char* out : {"shared/dir/x.png", "shared/dir/new.png", "shared/x.png"}) {
    SCOPED_TRACE(out);
    Ran run = Celbox({"--png", "DRAWING.CBX", out}, directory);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(std::string("cannot write ") + out + ": permission denied, or a link"),
              std::string::npos)
        << run.errors;
  }
  EXPECT_EQ(read("victim/x.png"), "the victim's");
  EXPECT_FALSE(fs::exists(directory / "victim/new.png"));
}

}  // namespace
}  // namespace celbox::testing
