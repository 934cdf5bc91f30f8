#!/usr/bin/env python3
"""Draws the example drawings in examples/ with CelBox itself: the built program runs in a
tmux window and gets the keys and mouse reports a user would give it, then saves each drawing
with F5, S.  Usage: scripts/make_examples.py BUILT_CELBOX EXAMPLES_DIR"""
import math
import os
import subprocess
import sys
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


def main():
    binary, directory = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    s = Session(binary, directory)
    try:
        for name, draw in (("boxes.cbx", boxes), ("shaded.cbx", shaded), ("banner.cbx", banner)):
            s.clear()
            draw(s)
            s.save(name)
    finally:
        s.close()


main()
