#!/bin/sh
# Whole-process figures of the real program in an 80 x 25 pseudo-terminal (not a test):
#   - CPU time while it idles in its drawing loop (goal: under 1% of one core),
#   - bytes sent per one-cell step of a paint stroke beyond the status line (goal: under 64),
#   - whether a repaint of all 1,680 drawing cells arrives as one synchronized frame.
# Usage: bench/measure.sh [path/to/celbox] [idle seconds, at least 10]
set -eu
binary=${1:-build/celbox}
idle=${2:-10}
[ -x "$binary" ] || { echo "measure.sh: no program at $binary (build it first)" >&2; exit 2; }
exec python3 - "$binary" "$idle" <<'PYTHON'
import fcntl, os, pty, re, select, signal, statistics, struct, sys, tempfile, termios, time

binary = os.path.abspath(sys.argv[1])
idle_seconds = max(10.0, float(sys.argv[2]))
workdir = tempfile.mkdtemp(prefix="celbox-measure-")
with open(os.path.join(workdir, "FULL.CBX"), "wb") as f:
    f.write((b"\xb1" * 80 + b"\r\n") * 21)  # every drawing cell a medium shade

pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.chdir(workdir)
    env = {k: v for k, v in os.environ.items() if k != "COLORTERM"}
    env["TERM"] = "xterm-256color"
    os.execve(binary, [binary], env)

out = bytearray()
answered = 0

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
        at = out.find(b"\x1b[c", answered)
        if at >= 0:
            answered = at + 3
            os.write(fd, b"\x1b[?62c")

def send(data):
    os.write(fd, data)

def mouse(code, column, row, final="M"):
    send(f"\x1b[<{code};{column};{row}{final}".encode())

def cpu_seconds():
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

SEQUENCE = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]")

def frames(data):
    """The synchronized frames in `data`: their bytes, split by the terminal row written."""
    result = []
    for body in re.findall(rb"\x1b\[\?2026h(.*?)\x1b\[\?2026l", data, re.S):
        rows = {}  # row -> [bytes, glyphs]; row 0 holds what belongs to no row
        row, pos = 0, 0
        while pos < len(body):
            match = SEQUENCE.match(body, pos)
            if match:
                token = match.group()
                if token.endswith(b"H") and not token.startswith(b"\x1b[?"):
                    row = int(token[2:-1].split(b";")[0] or 1)
                target = row if token.endswith((b"H", b"C", b"m")) else 0
                rows.setdefault(target, [0, 0])[0] += len(token)
                pos = match.end()
            else:
                entry = rows.setdefault(row, [0, 0])
                entry[0] += 1
                if body[pos] & 0xC0 != 0x80:
                    entry[1] += 1
                pos += 1
        result.append({"rows": rows, "size": len(body) + 16})
    return result

try:
    pump(1.5)
    if b"\x1b[?1049h" not in out:
        sys.exit("measure.sh: the program did not start its screen")

    # 1. Idle: the pointer rests in the drawing; the loop polls and waits.
    mouse(35, 40, 10)
    pump(0.5)
    before, start = cpu_seconds(), time.monotonic()
    pump(idle_seconds)
    used, elapsed = cpu_seconds() - before, time.monotonic() - start
    print(f"idle: {used:.2f} CPU seconds in {elapsed:.1f} s = {100 * used / elapsed:.2f}% of one core")

    # 2. A paint stroke: pick the medium shade, then drag right one cell at a time.
    mouse(35, 50, 22); pump(0.2)
    mouse(0, 50, 22); mouse(0, 50, 22, "m"); pump(0.3)
    mouse(35, 10, 5); pump(0.2)
    mouse(0, 10, 5); pump(0.2)
    first, total, status = [], [], []
    for column in range(11, 41):
        mark = len(out)
        mouse(32, column, 5)
        pump(0.08)
        step = frames(bytes(out[mark:]))
        beyond = [f["size"] - f["rows"].get(24, [0, 0])[0] for f in step]
        first.append(beyond[0] if beyond else 0)
        total.append(sum(beyond))
        status.append(sum(f["rows"].get(24, [0, 0])[0] for f in step))
    mark = len(out)
    pump(1.0)  # the button held, the mouse still
    still = frames(bytes(out[mark:]))
    mouse(0, 40, 5, "m"); pump(0.2)
    print(f"paint stroke: per one-cell step, bytes beyond the status line in the frame that "
          f"shows the step: median {statistics.median(first):.0f}, max {max(first)}; in all "
          f"frames within 80 ms: median {statistics.median(total):.0f} (status line: median "
          f"{statistics.median(status):.0f})")
    print(f"paint stroke held still: {len(still)} frames, {sum(f['size'] for f in still)} "
          f"bytes in 1 s")

    # 3. A full repaint: F10 clears, then the retrieve of a file that fills all 1,680 cells.
    mouse(35, 40, 10); pump(0.2)
    send(b"\x1b[21~"); pump(0.5)
    send(b"\x1b[15~"); pump(0.3)
    send(b"R"); pump(0.3)
    send(b"FULL"); pump(0.3)
    mark = len(out)
    send(b"\r"); pump(1.5)
    drawn = [(sum(g for r, (b, g) in f["rows"].items() if 1 <= r <= 21), f["size"])
             for f in frames(bytes(out[mark:]))]
    touching = [d for d in drawn if d[0] > 0]
    cells, size = max(touching, default=(0, 0))
    print(f"full repaint: {cells} of 1680 drawing cells in one synchronized frame of {size} "
          f"bytes; frames touching the drawing: {len(touching)}")
finally:
    os.kill(pid, signal.SIGTERM)
    pump(0.3)
    _, status = os.waitpid(pid, 0)
    ended = os.waitstatus_to_exitcode(status)
    restored = out.endswith(b"\x1b[?1049l")
    print(f"end: SIGTERM -> exit status {128 - ended if ended < 0 else ended}, "
          f"terminal restored: {restored}")
PYTHON
