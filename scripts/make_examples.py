#!/usr/bin/env python3
"""Draws the example drawings in examples/ and the desktop icon in share/ with CelBox itself: the
built program runs in a tmux window and gets the keys and mouse reports a user would give it,
then saves each drawing with F5, S. Then makes their pictures with `celbox --png`: one of each
example and of the program's screen for the README, and the icon at its sizes for the desktop.

Usage: scripts/make_examples.py BUILT_CELBOX EXAMPLES_DIR
       scripts/make_examples.py --pictures BUILT_CELBOX EXAMPLES_DIR   (the pictures alone)
       scripts/make_examples.py --check BUILT_CELBOX EXAMPLES_DIR      (are they current?)
The icon goes to the share/ beside EXAMPLES_DIR."""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

CSI = "\x1b["


class Session:
    """The program in a detached tmux window of 80 x 25 on a private server; each step waits
    until the screen shows that the program took it."""

    def __init__(self, binary, directory):
        self.saved = None  # the name the file prompt offers next
        self.tmux = ["tmux", "-L", f"celbox-examples-{os.getpid()}", "-f", "/dev/null"]
        subprocess.run(self.tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c",
                                    directory, binary], check=True)
        self.wait_for(24, "MOUSE: L=draw")

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], stderr=subprocess.DEVNULL)

    def rows(self):
        out = subprocess.run(self.tmux + ["capture-pane", "-p"], capture_output=True, text=True)
        return (out.stdout.split("\n") + [""] * 25)[:25]

    def wait_for(self, row, text, present=True):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if (text in self.rows()[row - 1]) == present:
                return
            time.sleep(0.02)
        sys.exit(f"waited in vain for {text!r} on row {row}:\n" + "\n".join(self.rows()))

    def send(self, text):
        subprocess.run(self.tmux + ["send-keys", "-l", text], check=True)

    def point(self, column, row):
        self.send(f"{CSI}<35;{column};{row}M")
        self.wait_for(24, f"{column:4d}{row:4d}")

    def click(self, column, row):
        self.point(column, row)
        self.send(f"{CSI}<0;{column};{row}M{CSI}<0;{column};{row}m")

    def pick(self, glyph):
        # Row 23 of the palette's high half starts with code 191.
        code = glyph.encode("cp437")[0]
        self.click(code - 190, 23)
        self.wait_for(24, f"ascii{code:3d} ")

    def box(self, left, top, right, bottom):
        self.send("\x1bb")
        self.wait_for(22, "choose FIRST cornor")
        self.click(left, top)
        self.wait_for(22, "choose SECOND cornor")
        self.click(right, bottom)
        self.wait_for(22, "<")

    def text(self, column, row, line):
        self.point(column, row)
        self.send("\x1bt")
        self.wait_for(23, "Enter Text Now")
        self.send(line)
        self.wait_for(row, line)
        self.send("\x1b")
        self.wait_for(23, "Enter Text Now", present=False)

    def picture(self, rows, top=1):
        for index, line in enumerate(rows):
            if line.strip():
                start = len(line) - len(line.lstrip())
                self.text(start + 1, top + index, line.strip())

    def save(self, name):
        self.send(f"{CSI}15~")
        self.wait_for(24, "Save, Retrieve or Print?")
        self.send("s")
        self.wait_for(23, self.saved or "MYFILE.CBX")
        self.send(name + "\r")
        self.wait_for(24, "MOUSE: L=draw R=erase ascii")
        self.saved = name

    def colour(self, colour):
        # The help page's colour bar: colour N at column 21 + N of row 23.
        self.send("\x1bOP")  # F1
        self.wait_for(23, "Choose a Color")
        self.click(21 + colour, 23)
        self.wait_for(24, "MOUSE: L=draw R=erase ascii")

    def clear(self):
        self.send(f"{CSI}21~")
        deadline = time.monotonic() + 10
        while any(r.strip() for r in self.rows()[:21]):
            if time.monotonic() > deadline:
                sys.exit("the drawing was not cleared")
            time.sleep(0.02)


def boxes(s):
    s.pick("┌")
    for left in (4, 31, 58):
        s.box(left, 3, left + 18, 7)
    s.pick("╔")
    s.box(31, 12, 49, 16)
    for column, row, line in ((7, 4, "Keyboard"), (35, 4, "Drawing"), (64, 4, "File"),
                              (7, 5, "and mouse"), (23, 5, "───────>"), (34, 5, "21 x 80 cells"),
                              (50, 5, "───────>"), (62, 5, "21 lines of"), (61, 6, "CP437, CR LF"),
                              (40, 8, "│"), (40, 9, "│"), (40, 10, "│"), (40, 11, "v"),
                              (37, 14, "Printer"),
                              (4, 19, "Boxes: Alt-B and two corners.  Text: Alt-T.")):
        s.text(column, row, line)


def shaded(s):
    shades = " ░▒▓█"
    rows = []
    for r in range(21):
        line = ""
        for c in range(80):
            # A sphere lit from the upper left, two columns to a row's height.
            x, y = (c - 40) / 36.0, (r - 10) / 9.5
            d = x * x + y * y
            if d > 1:
                line += " "
                continue
            z = math.sqrt(1 - d)
            light = max(0.0, (-0.5 * x - 0.6 * y + 0.62 * z))
            line += shades[min(4, 1 + int(light * 3.8))]
        rows.append(line.rstrip())
    s.picture(rows)


FONT = {
    "C": [" ████", "█    ", "█    ", "█    ", " ████"],
    "E": ["█████", "█    ", "████ ", "█    ", "█████"],
    "L": ["█    ", "█    ", "█    ", "█    ", "█████"],
    "B": ["████ ", "█   █", "████ ", "█   █", "████ "],
    "O": [" ███ ", "█   █", "█   █", "█   █", " ███ "],
    "X": ["█   █", " █ █ ", "  █  ", " █ █ ", "█   █"],
}


def banner(s):
    s.pick("╔")
    s.box(16, 4, 65, 14)
    letters = ["  ".join(FONT[c][row] for c in "CELBOX") for row in range(5)]
    s.picture([" " * 20 + line for line in letters], 6)
    s.text(27, 12, "pictures made of characters")


# The desktop icon: 8 x 4 cells, 64 x 64 pixels, in colours.
ICON_CELLS = (8, 4)
ICON_SCALES = (1, 2, 4)


def icon(s):
    s.colour(14)
    s.pick("╔")
    s.box(1, 1, 8, 4)
    s.colour(11)
    s.text(2, 2, "░▒▓▓▒░")
    s.colour(15)
    s.text(2, 3, "CelBox")


EXAMPLES = (("boxes.cbx", boxes), ("shaded.cbx", shaded), ("banner.cbx", banner))
SCREEN = ("banner.cbx", "banner-screen.png")  # the program's screen, with this drawing


def pictures(binary, examples, share, out_examples, out_share):
    """Renders the pictures of the drawings in `examples` and `share` into `out_examples` and
    `out_share` (the icon's theme folders under it)."""
    def png(*args):
        subprocess.run([binary, "--png", *args], check=True)

    for name, _ in EXAMPLES:
        png(os.path.join(examples, name), os.path.join(out_examples, name[:-4] + ".png"))
    png("--screen", os.path.join(examples, SCREEN[0]), os.path.join(out_examples, SCREEN[1]))
    width, height = ICON_CELLS[0] * 8, ICON_CELLS[1] * 16
    for scale in ICON_SCALES:
        folder = os.path.join(out_share, "icons", "hicolor", f"{width * scale}x{height * scale}",
                              "apps")
        os.makedirs(folder, exist_ok=True)
        whole = os.path.join(folder, "celbox-whole.png")
        png("--scale", str(scale), os.path.join(share, "celbox.ans"), whole)
        # The icon's cells only, out of the drawing's 80 x 21.
        subprocess.run(["convert", whole, "-crop", f"{width * scale}x{height * scale}+0+0",
                        "+repage", os.path.join(folder, "celbox.png")], check=True)
        os.remove(whole)


def picture_files(examples, share):
    files = [os.path.join(examples, name[:-4] + ".png") for name, _ in EXAMPLES]
    files.append(os.path.join(examples, SCREEN[1]))
    width, height = ICON_CELLS[0] * 8, ICON_CELLS[1] * 16
    for scale in ICON_SCALES:
        files.append(os.path.join(share, "icons", "hicolor", f"{width * scale}x{height * scale}",
                                  "apps", "celbox.png"))
    return files


def pixels(path):
    return subprocess.run(["convert", path, "rgb:-"], capture_output=True, check=True).stdout


def check(binary, examples, share):
    """Renders the pictures again into a scratch folder and compares them, pixel for pixel,
    with the ones kept."""
    with tempfile.TemporaryDirectory() as scratch:
        out_examples, out_share = os.path.join(scratch, "examples"), os.path.join(scratch, "share")
        os.makedirs(out_examples)
        pictures(binary, examples, share, out_examples, out_share)
        stale = []
        for kept, fresh in zip(picture_files(examples, share),
                               picture_files(out_examples, out_share)):
            if not os.path.exists(kept) or pixels(kept) != pixels(fresh):
                stale.append(kept)
    if stale:
        sys.exit("make_examples.py: pictures not current (run scripts/make_examples.py "
                 "--pictures build/celbox examples): " + ", ".join(stale))


def main():
    args = sys.argv[1:]
    mode = args.pop(0) if args and args[0] in ("--check", "--pictures") else None
    if len(args) != 2:
        sys.exit(__doc__)
    binary, examples = os.path.abspath(args[0]), os.path.abspath(args[1])
    share = os.path.join(os.path.dirname(examples), "share")
    if mode == "--check":
        check(binary, examples, share)
        return
    if mode is None:
        s = Session(binary, examples)
        try:
            for name, draw in EXAMPLES:
                s.clear()
                draw(s)
                s.save(name)
        finally:
            s.close()
        s = Session(binary, share)
        try:
            icon(s)
            s.save("celbox.ans")
        finally:
            s.close()
    pictures(binary, examples, share, examples, share)


main()
