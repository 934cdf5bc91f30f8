#!/usr/bin/env python3
"""Whole-process figures of reading big files (not a test), each beside its floor as a ratio:
  - a 100 MB text file named on the command line, to the first frame, beside a program that reads
    the file and then writes a screenful in the same pseudo-terminal;
  - celbox --cat of a 10 MB ANSI file, in CPU seconds beside those of cat reading it (medians of
    runs in turns);
  - the CPU at 10 MB and at 100 MB (linear: ten times as much at most), and the peak memory.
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
def text_file(name, megabytes):
    """Lines of words ended by LF, the most common big text file."""
    line = b"".join(b"word%03d " % (i % 1000) for i in range(9)).rstrip() + b"\n"
    path = os.path.join(workdir, name)
    with open(path, "wb") as f:
        f.write(line * (megabytes * 1_000_000 // len(line)))
    return name


def ansi_file(name, megabytes):
    """ANSI art as a long scroll: rows of shaded blocks whose colours change every few cells."""
    row = bytearray()
    for column in range(80):
        if column % 4 == 0:
            row += b"\x1b[0;%d;%dm" % (30 + column // 4 % 8, 40 + (column // 4 + 3) % 8)
        row += bytes([176 + column % 3])
    row += b"\x1b[0m\r\n"
    path = os.path.join(workdir, name)
    with open(path, "wb") as f:
        f.write(bytes(row) * (megabytes * 1_000_000 // len(row)))
    return name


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
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, _, usage = os.wait4(pid, 0)
    return usage.ru_utime + usage.ru_stime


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
        os.execv("/usr/bin/time", ["/usr/bin/time", "-f", "%M"] + argv)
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
    print(f"{label:<46} {figure:<44} {goal}")


try:
    text100 = text_file("TEXT100.TXT", 100)
    text10 = text_file("TEXT10.TXT", 10)
    art10 = ansi_file("ART10.ANS", 10)
    art100 = ansi_file("ART100.ANS", 100)
    cat = "/bin/cat"

    for path in (text100, art10, art100):  # in the page cache, as a file just written or read is
        cpu_seconds([cat, path])

    floor = median(first_frame_ms(["/bin/sh", "-c",
                                   f"cat {text100} >/dev/null; printf '\\033[?2026h%2000s\\033[?2026l' x"])
                   for _ in range(runs))
    loaded = median(first_frame_ms([binary, text100]) for _ in range(runs))
    row("100 MB text file on the command line, first frame",
        f"{loaded:.1f} ms, {loaded / floor:.2f}x the floor ({floor:.1f} ms)", "within 100 ms")

    cat_cpu, art_cpu = in_turns([[cat, art10], [binary, "--cat", art10, "--color=always"]],
                                runs * 5)
    row("--cat of a 10 MB ANSI file, CPU",
        f"{art_cpu * 1000:.1f} ms, {art_cpu / cat_cpu:.2f}x cat ({cat_cpu * 1000:.1f} ms)",
        "within 3x cat")

    for label, small, big in (("text", text10, text100), ("ANSI", art10, art100)):
        at10, at100 = in_turns([[binary, "--cat", small, "--color=always"],
                                [binary, "--cat", big, "--color=always"]], runs)
        row(f"--cat of {label}, CPU at 10 / 100 MB",
            f"{at10 * 1000:.1f} / {at100 * 1000:.1f} ms ({at100 / at10:.1f}x for 10x the bytes)",
            "linear: at most 10x")
    memory = [peak_memory_mb([binary, "--cat", path, "--color=always"]) for path in (art10, art100)]
    if None not in memory:
        row("--cat peak memory at 10 / 100 MB", f"{memory[0]:.1f} / {memory[1]:.1f} MB", "flat")
finally:
    shutil.rmtree(workdir, ignore_errors=True)
