#!/usr/bin/env python3
"""Whole-process figures of a save, a retrieve and the rescue file in a working directory of many
files sharing a stem, as an art archive has (sunset-drawing-1.ans ... sunset-drawing-N.ans), each
beside its goal (not a test):
  - F5 S PIC Enter: from Enter to PIC.CBX in place, the prompt's own half second taken off;
  - F5 R and the alias of the last long name: from Enter to its first row on screen, the half
    second taken off;
  - started with that long name: the time to the first frame, and F5 S Enter, a save to the alias
    the prompt offers, until the file is replaced;
  - the rescue file: a change, then SIGTERM, to the end of the program, and the file is there;
    and the same into HOME, a directory among the many files, when the working directory is gone;
  - the growth of the save's time from one size to the next, beside the growth of the directory.
Usage: bench/measure_directory.py path/to/celbox [sizes...]   (10 1000 10000 100000 by default)"""
import fcntl, os, pty, select, shutil, signal, struct, sys, tempfile, termios, time

binary = os.path.abspath(sys.argv[1])
sizes = [int(a) for a in sys.argv[2:]] or [10, 1000, 10000, 100000]
PROMPT_WAIT = 0.5  # the name stays in view this long before the file is opened
env = {k: v for k, v in os.environ.items() if k != "COLORTERM"}
env["TERM"] = "xterm-256color"


class Program:
    def __init__(self, workdir, argv=()):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(workdir)
            os.execve(binary, [binary, *argv], env)
        self.seen = b""
        start = time.monotonic()
        self.wait_for(lambda: b"ascii" in self.seen, 10)
        self.started = time.monotonic() - start

    def pump(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return None
        if not data:
            return None
        self.seen += data
        if b"\x1b[c" in data:
            os.write(self.fd, b"\x1b[?62c")  # the device attributes, as a terminal answers
        return True

    def wait_for(self, done, seconds):
        end = time.monotonic() + seconds
        while not done():
            if time.monotonic() > end or self.pump(0.01) is None:
                return False
        return True

    def send(self, data, settle=0.3):
        os.write(self.fd, data)
        self.wait_for(lambda: False, settle)

    def paint(self):
        self.send(b"\x1b[<0;1;22M\x1b[<0;1;22m")  # the palette's first character
        self.send(b"\x1b[<35;3;2M\x1b[<0;3;2M\x1b[<0;3;2m")

    def end(self):
        """SIGTERM; the seconds to the end of the program."""
        start = time.monotonic()
        os.kill(self.pid, signal.SIGTERM)
        while self.pump(0.05) is not None:
            pass
        os.waitpid(self.pid, 0)
        took = time.monotonic() - start
        os.close(self.fd)
        return took


def alias(n):
    """The alias of the n-th long name of the stem: the number takes the place of the sixth
    character, then the fifth, as it grows."""
    tail = b"~%d" % n
    return b"SUNSET"[:min(6, 8 - len(tail))] + tail + b".ANS"


def timed_enter(p, done, seconds=120):
    os.write(p.fd, b"\r")
    start = time.monotonic()
    ok = p.wait_for(done, seconds)
    return time.monotonic() - start - PROMPT_WAIT if ok else None


def shown(s):
    return "not done in 120 s" if s is None else f"{s * 1000:.0f} ms"


def row(label, figure, goal=""):
    print(f"{label:<42} {figure:<36} {goal}", flush=True)


def rescue_at_home(workdir):
    """The rescue when the working directory is gone: HOME, a long name among the many files."""
    home = os.path.join(workdir, "my home.d")
    gone = tempfile.mkdtemp(prefix="celbox-directory-gone-")
    os.mkdir(home)
    env["HOME"] = home
    p = Program(gone)
    p.paint()
    os.rmdir(gone)
    took = p.end()
    return took, os.path.exists(os.path.join(home, "RESCUE.CBX"))


saves = {}
for n in sizes:
    workdir = tempfile.mkdtemp(prefix="celbox-directory-")
    home = tempfile.mkdtemp(prefix="celbox-directory-home-")
    env["HOME"] = home
    try:
        for i in range(1, n + 1):
            with open(os.path.join(workdir, f"sunset-drawing-{i}.ans"), "wb") as f:
                f.write(b"\x1b[1;33mSUN %d\r\n" % i)
        p = Program(workdir)
        p.paint()
        p.send(b"\x1b[15~s", 1.0)
        p.send(b"PIC", 0.2)
        save = timed_enter(p, lambda: os.path.exists(os.path.join(workdir, "PIC.CBX")))
        p.wait_for(lambda: False, 0.5)
        # The last long name in byte order has the highest number of the stem.
        p.send(b"\x1b[15~r", 1.0)
        p.send(alias(n), 0.2)
        p.seen = b""
        last = max((f"sunset-drawing-{i}.ans" for i in range(1, n + 1)))
        number = open(os.path.join(workdir, last), "rb").read().split()[1]
        retrieve = timed_enter(p, lambda: b"SUN" in p.seen and number in p.seen)
        p.paint()
        rescue = p.end()
        kept = os.path.exists(os.path.join(workdir, "RESCUE.CBX")) or \
            os.path.exists(os.path.join(workdir, "RESCUE.ANS"))
        at_home, kept_at_home = rescue_at_home(workdir)
        # Started with the last long name: its alias is the prompt's default, and a save to it
        # replaces the file.
        p = Program(workdir, [last])
        started = p.started
        before = os.stat(os.path.join(workdir, last)).st_ino
        p.send(b"\x1b[15~s", 1.0)
        default_save = timed_enter(
            p, lambda: os.stat(os.path.join(workdir, last)).st_ino != before)
        p.end()
        saves[n] = save
        row(f"{n:>7} files: save", shown(save), "within 100 ms at 100,000")
        row(f"{n:>7} files: retrieve by alias", shown(retrieve))
        row(f"{n:>7} files: start with a long name", f"{started * 1000:.0f} ms to the first frame")
        row(f"{n:>7} files: save to the prompt's default", shown(default_save))
        row(f"{n:>7} files: rescue, to the end", f"{rescue * 1000:.0f} ms" +
            ("" if kept else ", NO FILE"), "within 200 ms at 100,000")
        row(f"{n:>7} files: rescue to HOME among them", f"{at_home * 1000:.0f} ms" +
            ("" if kept_at_home else ", NO FILE"), "within 200 ms at 100,000")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)
known = [(n, s) for n, s in sorted(saves.items()) if s is not None and s > 0]
for (small, at_small), (big, at_big) in zip(known, known[1:]):
    row(f"save at {small:,} / {big:,} files", f"{at_big / at_small:.1f}x for {big // small}x the files",
        "no faster than the directory")
