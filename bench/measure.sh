#!/bin/sh
# Whole-process figures of the real program in an 80 x 25 pseudo-terminal (not a test), each
# beside its goal:
#   - idle in the drawing loop, pointer still: CPU share and wake-ups a second,
#   - bytes of the frame for a pointer move to the next cell and for far moves,
#   - bytes of the full repaint after a window resize,
#   - bytes of F9 over an empty drawing,
#   - bytes per painted cell of a drag, the status line excluded; a held button sends nothing,
#   - a repaint of all 1,680 drawing cells arrives as one synchronized frame,
#   - the CPU a flood of 100,000 pointer reports costs,
#   - the first frame after start beside the floor of a program that only writes (medians of
#     runs taken in turns), the time from
#     a mouse report to the start of its frame, and the resident memory;
#   - big files: a 20,000-line text file to the first frame, --cat of the largest drawings
#     beside cat, the cost at 2,000 and 20,000 rows, the memory and a quick refusal
#     of a file past the rows (bench/measure_files.py),
#   - a save, a retrieve and the rescue file in working directories of 10 to 100,000 files on
#     one stem (bench/measure_directory.py),
#   - with the window program built and Xvfb installed, the window's figures
#     (bench/window/measure_window.py).
# Usage: bench/measure.sh [path/to/celbox] [idle seconds, at least 10]
set -eu
binary=${1:-build/celbox}
idle=${2:-60}
[ -x "$binary" ] || { echo "measure.sh: no program at $binary (build it first)" >&2; exit 2; }
python3 - "$binary" "$idle" <<'PYTHON'
import fcntl, os, pty, re, select, signal, statistics, struct, sys, tempfile, termios, time

binary = os.path.abspath(sys.argv[1])
idle_seconds = max(10.0, float(sys.argv[2]))
workdir = tempfile.mkdtemp(prefix="celbox-measure-")
with open(os.path.join(workdir, "FULL.CBX"), "wb") as f:
    f.write((b"\xb1" * 80 + b"\r\n") * 21)  # every drawing cell a medium shade


def spawn(argv, env):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(workdir)
        os.execve(argv[0], argv, env)
    return pid, fd


env = {k: v for k, v in os.environ.items() if k != "COLORTERM"}
env["TERM"] = "xterm-256color"



def first_frame_ms(argv):
    """The time from the start of `argv` to the end of its first synchronized frame; the
    program is ended afterwards."""
    start = time.monotonic()
    child, master = spawn(argv, env)
    seen, took = b"", None
    while took is None:
        ready, _, _ = select.select([master], [], [], 2.0)
        if not ready:
            break
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        seen += data
        if b"\x1b[?2026l" in seen:
            took = (time.monotonic() - start) * 1000
    try:
        os.kill(child, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        while select.select([master], [], [], 1.0)[0] and os.read(master, 65536):
            pass
    except OSError:
        pass
    os.waitpid(child, 0)
    os.close(master)
    return took


# The floor: a program that starts and writes a screenful at once. Taken in turns with the
# program's own start, so that both see the same machine; the medians of many runs, since one
# start is a few milliseconds and the machine's other work shows in any one of them.
FIRST_FRAME_RUNS = 20
floor, starts = [], []
for _ in range(FIRST_FRAME_RUNS):
    floor.append(first_frame_ms(["/bin/sh", "-c", "printf '\\033[?2026h%2000s\\033[?2026l' x"]))
    starts.append(first_frame_ms([binary]))
if None in floor or None in starts:
    sys.exit("measure.sh: no first frame came")

pid, fd = spawn([binary], env)
out = bytearray()
answered = 0
stamps = []  # (monotonic time, length of out) after each read


def pump(seconds):
    """Reads the program's output for `seconds`, answering the device-attributes query."""
    global answered
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return
        if not data:
            return
        out.extend(data)
        stamps.append((time.monotonic(), len(out)))
        at = out.find(b"\x1b[c", answered)
        if at >= 0:
            answered = at + 3
            os.write(fd, b"\x1b[?62c")


def send(data):
    os.write(fd, data)


def mouse(code, column, row, final="M"):
    send(f"\x1b[<{code};{column};{row}{final}".encode())


def proc_status(field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_seconds():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def schedstat_ms():
    """The CPU the program has used, from the scheduler's own count (the tick count of
    /proc/PID/stat is too coarse for a burst)."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0]) / 1e6


def wakeups():
    return proc_status("voluntary_ctxt_switches") + proc_status("nonvoluntary_ctxt_switches")


SEQUENCE = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]")


def rows_written(data, row):
    """The bytes of `data` by the terminal row they write to (0: no row, such as the
    synchronized-update brackets and cursor modes), `row` being where the cursor stood before;
    returns them with the row where the cursor stands after."""
    rows = {}
    pos = 0
    while pos < len(data):
        match = SEQUENCE.match(data, pos)
        if match:
            token = match.group()
            if token.startswith(b"\x1b[?"):
                target = 0
            else:
                if token.endswith(b"H"):
                    row = int(token[2:-1].split(b";")[0] or 1)
                elif token.endswith((b"A", b"B")):
                    step = int(token[2:-1] or 1)
                    row += step if token.endswith(b"B") else -step
                target = row
            rows[target] = rows.get(target, 0) + len(token)
            pos = match.end()
        else:
            if data[pos:pos + 1] == b"\n":
                row += 1
            rows[row] = rows.get(row, 0) + 1
            pos += 1
    return rows, row


def since(mark):
    """The output from `mark` on, split by row as rows_written does."""
    _, row = rows_written(bytes(out[:mark]), 1)
    return rows_written(bytes(out[mark:]), row)[0]


def frame_bytes(mark):
    return len(out) - mark


def frames(data):
    """The synchronized frames in `data`, each as its size and the glyphs it writes to rows 1..21
    (bytes that are not escape sequences, the UTF-8 continuation bytes not counted)."""
    result = []
    for body in re.findall(rb"\x1b\[\?2026h(.*?)\x1b\[\?2026l", data, re.S):
        text = SEQUENCE.sub(b"", body)
        glyphs = sum(1 for byte in text if byte & 0xC0 != 0x80 and byte >= 0x20)
        result.append({"glyphs": glyphs, "size": len(body) + 16})
    return result


def row(label, figure, goal=""):
    print(f"{label:<46} {figure:<44} {goal}")


try:
    pump(1.5)
    if b"\x1b[?1049h" not in out:
        sys.exit("measure.sh: the program did not start its screen")
    row("figure", "measured", "goal")
    started, floored = statistics.median(starts), statistics.median(floor)
    row("first frame after start",
        f"{started / floored:.2f}x the floor ({started:.1f} ms; floor {floored:.1f} ms)",
        "within 1.3x the floor")

    # Idle: the pointer rests in the drawing; the loop waits.
    mouse(35, 40, 10)
    pump(0.5)
    before, woken, start = cpu_seconds(), wakeups(), time.monotonic()
    pump(idle_seconds)
    used, woke, elapsed = cpu_seconds() - before, wakeups() - woken, time.monotonic() - start
    row(f"idle, pointer still, {elapsed:.0f} s",
        f"{100 * used / elapsed:.3f}% of a core, {woke / elapsed:.2f} wake-ups/s",
        "at most 1 wake-up/s")

    # Pointer moves: to the next cell, then far.
    near = []
    latency = []
    for column in range(41, 51):
        mark, sent = len(out), time.monotonic()
        mouse(35, column, 10)
        pump(0.08)
        near.append(frame_bytes(mark))
        answer = next((t for t, n in stamps if n > mark), None)
        if answer is not None:
            latency.append((answer - sent) * 1000)
    row("pointer move, next cell", f"{statistics.median(near):.0f} bytes (max {max(near)})",
        "at most 40")
    far = []
    for column, r in ((10, 3), (70, 18), (20, 15), (75, 2), (40, 10)):
        mark = len(out)
        mouse(35, column, r)
        pump(0.08)
        far.append(frame_bytes(mark))
    row("pointer move, far", f"{min(far)}-{max(far)} bytes", "")
    row("input answered (report to first byte)",
        f"{statistics.median(latency):.2f} ms median, {max(latency):.2f} ms max", "")

    # A full repaint after a resize: larger, then back to 80 x 25.
    # (the pseudo-terminal sends the SIGWINCH itself).
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    pump(0.3)
    mark = len(out)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    pump(0.3)
    row("full repaint after a resize", f"{frame_bytes(mark)} bytes", "at most 900")

    # F9 over the empty drawing.
    mark = len(out)
    send(b"\x1b[20~")
    pump(0.5)
    row("F9 over an empty drawing", f"{frame_bytes(mark)} bytes", "at most 100")

    # A paint stroke: pick the medium shade, then drag right one cell at a time.
    mouse(35, 50, 22); pump(0.2)
    mouse(0, 50, 22); mouse(0, 50, 22, "m"); pump(0.3)
    mouse(35, 10, 5); pump(0.2)
    mouse(0, 10, 5); pump(0.2)
    beyond, status = [], []
    for column in range(11, 41):
        mark = len(out)
        mouse(32, column, 5)
        pump(0.08)
        written = since(mark)
        status.append(written.get(24, 0))
        beyond.append(frame_bytes(mark) - written.get(24, 0))
    mark = len(out)
    pump(1.0)  # the button held, the mouse still
    still = len(out) - mark
    mouse(0, 40, 5, "m"); pump(0.2)
    row("painted cell in a drag, status line excluded",
        f"{statistics.median(beyond):.0f} bytes (max {max(beyond)}; status line "
        f"{statistics.median(status):.0f})", "at most 30")
    row("drag held still", f"{still} bytes in 1 s", "")

    # A full repaint: F10 clears, then the retrieve of a file that fills all 1,680 cells.
    mouse(35, 40, 10); pump(0.2)
    send(b"\x1b[21~"); pump(0.5)
    send(b"\x1b[15~"); pump(0.3)
    send(b"R"); pump(0.3)
    send(b"FULL"); pump(0.3)
    mark = len(out)
    send(b"\r"); pump(1.5)
    touching = [f for f in frames(bytes(out[mark:])) if f["glyphs"] > 0]
    size = max((f["size"] for f in touching), default=0)
    row("retrieve filling all 1,680 drawing cells",
        f"{len(touching)} frame(s), the largest {size} bytes", "one frame")

    # A flood: 100,000 pointer reports between two cells, written as fast as the program takes
    # them, its output read meanwhile; the CPU it spends until its screen is still again.
    reports = b"".join(f"\x1b[<35;{20 + i % 2};12M".encode() for i in range(100_000))
    before, sent = schedstat_ms(), 0
    while sent < len(reports):
        readable, writable, _ = select.select([fd], [fd], [], 1.0)
        if writable:
            sent += os.write(fd, reports[sent:sent + 4096])
        if readable:
            pump(0.0001)
    mark, settled = len(out), time.monotonic()
    pump(0.3)
    last = max((t for t, n in stamps if n > mark), default=settled)
    row("flood of 100,000 pointer reports",
        f"{schedstat_ms() - before:.0f} ms of CPU, still {(last - settled) * 1000:.0f} ms "
        "after the last", "")
    row("resident memory", f"{proc_status('VmRSS') / 1024:.1f} MB (peak "
        f"{proc_status('VmHWM') / 1024:.1f} MB)", "")
finally:
    os.kill(pid, signal.SIGTERM)
    pump(0.3)
    _, status = os.waitpid(pid, 0)
    ended = os.waitstatus_to_exitcode(status)
    restored = out.endswith(b"\x1b[?1049l")
    row("end by SIGTERM", f"exit status {128 - ended if ended < 0 else ended}, "
        f"terminal restored: {restored}", "")
PYTHON
echo
python3 "$(dirname "$0")/measure_files.py" "$binary"
echo
python3 "$(dirname "$0")/measure_directory.py" "$binary"
window_program="$(dirname "$binary")/celbox-window"
if [ -x "$window_program" ] && command -v Xvfb >/dev/null; then
  echo
  python3 "$(dirname "$0")/window/measure_window.py" "$binary" 10
fi
