#!/usr/bin/env python3
"""Whole-process figures of reading the largest files a drawing holds (not a test), each beside
its floor as a ratio:
  - a text file of 20,000 lines named on the command line, to the first frame, beside a program
    that reads the file and then writes a screenful in the same pseudo-terminal;
  - celbox --cat of an 80 x 20,000 ANSI file, in CPU seconds beside those of cat reading it
    (medians of runs in turns), and of 3,000-wide rows, ANSI and text;
  - the CPU at 2,000 and at 20,000 rows (linear: ten times as much at most), and the peak memory;
  - a scroll past the drawing's rows, which is refused: the refusal's CPU and memory.
Every run is checked to end as it should (read, or refused), so no figure measures a failure.
Usage: bench/measure_files.py path/to/celbox [runs]"""
import fcntl, os, pty, shutil, statistics, struct, sys, tempfile, termios, time

binary = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
workdir = tempfile.mkdtemp(prefix="celbox-files-")
os.chdir(workdir)  # where the programs run
env = {k: v for k, v in os.environ.items() if k != "COLORTERM"}
env["TERM"] = "xterm-256color"
END_OF_FRAME = b"\x1b[?2026l"


# The files are named as they are in the directory the programs run in.
def text_file(name, lines, width=71):
    """Lines of words ended by LF, the most common big text file."""
    words = b"".join(b"word%03d " % (i % 1000) for i in range(width // 8 + 1))
    line = words[:width].rstrip() + b"\n"
    with open(os.path.join(workdir, name), "wb") as f:
        f.write(line * lines)
    return name


def sauce(width, rows):
    """A SAUCE record of ANSI character data, `width` columns: the only way an ANSI file says
    its lines wrap past 80."""
    return (b"\x1aSAUCE00" + b" " * 75 + b"20270105" + struct.pack("<I", 0) +
            struct.pack("<BBHHHHBB", 1, 1, width, rows, 0, 0, 0, 0) + b"\0" * 22)


def ansi_file(name, rows, width=80):
    """ANSI art: full rows of shaded blocks whose colours change every few cells. A character in
    the last column wraps the row, as on a PC, so the rows have no line ends of their own."""
    row = bytearray()
    for column in range(width):
        if column % 4 == 0:
            row += b"\x1b[0;%d;%dm" % (30 + column // 4 % 8, 40 + (column // 4 + 3) % 8)
        row += bytes([176 + column % 3])
    with open(os.path.join(workdir, name), "wb") as f:
        f.write(bytes(row) * rows)
        if width != 80:
            f.write(sauce(width, rows))
    return name


def scroll_file(name, megabytes):
    """A long scroll of 80-column rows each ended by CR LF (an empty row after each, as the wrap
    comes first): far more rows than a drawing holds."""
    row = bytearray()
    for column in range(80):
        if column % 4 == 0:
            row += b"\x1b[0;%d;%dm" % (30 + column // 4 % 8, 40 + (column // 4 + 3) % 8)
        row += bytes([176 + column % 3])
    row += b"\x1b[0m\r\n"
    with open(os.path.join(workdir, name), "wb") as f:
        f.write(bytes(row) * (megabytes * 1_000_000 // len(row)))
    return name


def megabytes(name):
    return os.path.getsize(os.path.join(workdir, name)) / 1_000_000


def first_frame_ms(argv):
    """From the start of `argv` in an 80 x 25 pseudo-terminal to the end of its first frame."""
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(workdir)
        os.execve(argv[0], argv, env)
    seen = b""
    elapsed = None
    while elapsed is None:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        seen += data
        if b"\x1b[c" in data:
            os.write(fd, b"\x1b[?62c")  # the device attributes, as a terminal answers
        if END_OF_FRAME in seen:
            elapsed = (time.monotonic() - start) * 1000
    os.kill(pid, 15)
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed


def cpu_seconds(argv):
    """User and system CPU of one run of `argv`, its output discarded. Started with posix_spawn:
    a child forked by this interpreter would count the copying of the interpreter's pages before
    its exec, some milliseconds that would hide the difference between two small programs."""
    pid = os.posix_spawn(argv[0], argv, env,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    expected = 1 if argv in refused else 0
    if os.waitstatus_to_exitcode(status) != expected:
        sys.exit(f"{' '.join(argv)}: exit status {os.waitstatus_to_exitcode(status)}, "
                 f"expected {expected}: the figure would measure nothing")
    return usage.ru_utime + usage.ru_stime


refused = []  # the runs that must end with exit status 1, the file refused


def in_turns(argvs, runs):
    """The median CPU of each of `argvs`, run in turns so that all see the same machine."""
    seconds = [[] for _ in argvs]
    for _ in range(runs):
        for taken, argv in zip(seconds, argvs):
            taken.append(cpu_seconds(argv))
    return [median(taken) for taken in seconds]


def peak_memory_mb(argv):
    """The peak resident memory of one run of `argv`, through GNU time: a child forked by this
    interpreter would count the interpreter's own memory."""
    if not os.access("/usr/bin/time", os.X_OK):
        return None
    read, write = os.pipe()
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(write, 2)
        os.chdir(workdir)
        # Only the figure on the last line: the program's own message goes before it.
        os.execv("/usr/bin/time", ["/usr/bin/time", "-q", "-f", "%M"] + argv)
    os.close(write)
    report = b""
    while chunk := os.read(read, 4096):
        report += chunk
    os.close(read)
    os.waitpid(pid, 0)
    return int(report.split()[-1]) / 1024


def median(values):
    return statistics.median(values)


def row(label, figure, goal=""):
    print(f"{label:<56} {figure:<40} {goal}")


def cat_row(label, path, goal="", times=None):
    """CelBox --cat of `path` beside cat, in turns."""
    cat_cpu, cpu = in_turns([[cat, path], [binary, "--cat", path, "--color=always"]],
                            times or runs * 5)
    row(f"--cat of {label} ({megabytes(path):.1f} MB), CPU",
        f"{cpu * 1000:.1f} ms, {cpu / cat_cpu:.1f}x cat ({cat_cpu * 1000:.1f} ms)", goal)


try:
    cat = "/bin/cat"
    text = text_file("TEXT.TXT", 20_000)
    text_small = text_file("TEXTS.TXT", 2_000)
    text_wide = text_file("WIDE.TXT", 20_000, 3_000)
    art = ansi_file("ART.ANS", 20_000)
    art_small = ansi_file("ARTS.ANS", 2_000)
    art_wide = ansi_file("WIDE.ANS", 20_000, 3_000)
    scroll = scroll_file("SCROLL.ANS", 100)
    refused.append([binary, "--cat", scroll, "--color=always"])

    for path in (text, text_small, text_wide, art, art_small, art_wide, scroll):
        cpu_seconds([cat, path])  # in the page cache, as a file just written or read is

    floor = median(first_frame_ms(["/bin/sh", "-c",
                                   f"cat {text} >/dev/null; printf '\\033[?2026h%2000s\\033[?2026l' x"])
                   for _ in range(runs))
    loaded = median(first_frame_ms([binary, text]) for _ in range(runs))
    row("20,000-line text file on the command line, first frame",
        f"{loaded:.1f} ms, {loaded / floor:.2f}x the floor ({floor:.1f} ms)", "within 100 ms")

    cat_row("an 80 x 20,000 ANSI file", art, "within 3x cat")
    cat_row("20,000 text lines of 3,000", text_wide, times=runs)
    cat_row("a 3,000 x 20,000 ANSI file", art_wide, times=max(3, runs // 3))
    cat_row("a scroll past 20,000 rows, refused", scroll, "quick")

    for label, small, big in (("text", text_small, text), ("80-column ANSI", art_small, art)):
        at_small, at_big = in_turns([[binary, "--cat", small, "--color=always"],
                                     [binary, "--cat", big, "--color=always"]], runs)
        row(f"--cat of {label}, CPU at 2,000 / 20,000 rows",
            f"{at_small * 1000:.1f} / {at_big * 1000:.1f} ms ({at_big / at_small:.1f}x for 10x)",
            "linear: at most 10x")

    memory = [peak_memory_mb([binary, "--cat", path, "--color=always"])
              for path in (art_small, art, art_wide, scroll)]
    if None not in memory:
        row("--cat peak memory, 80 x 2,000 / 80 x 20,000 ANSI",
            f"{memory[0]:.1f} / {memory[1]:.1f} MB", "")
        row("--cat peak memory, 3,000 x 20,000 ANSI / refused scroll",
            f"{memory[2]:.1f} / {memory[3]:.1f} MB", "")
finally:
    shutil.rmtree(workdir, ignore_errors=True)
