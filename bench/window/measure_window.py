#!/usr/bin/env python3
"""Whole-process figures of the window program on an X server of its own (Xvfb), each beside its
goal and as a ratio to it (1.00 or less meets it):
  - the first drawn frame: from the start of `celbox --window` to the first pixels of the screen
    on the X server, beside the floor of an Xlib program that opens a window as large and fills
    it (window_floor.c, built with cc when there is one): within twice the floor's,
  - the CPU time to that frame, within three times the floor's,
  - resident memory once drawn, within twice the floor's; threads, at most 2; and whether any
    OpenGL or sound library is mapped,
  - a pointer move to the changed pixels on the server (the status line's figures),
  - idle wake-ups a second, the pointer still.
The X server is read through Xlib (ctypes), as any client would read it.
Usage: bench/window/measure_window.py path/to/celbox [idle seconds]"""
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time

binary = os.path.abspath(sys.argv[1])
idle_seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
GL_LIBRARIES = ("libGL", "libEGL", "libGLX", "libgallium", "swrast", "llvmpipe")
AUDIO_LIBRARIES = ("libasound", "libpulse", "libsndfile", "libpipewire", "libjack")

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                             ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                             ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
x11.XFree.argtypes = [ctypes.c_void_p]
ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def start_server():
    read, write = os.pipe()
    # A black root (-br): only the program's own pixels change what the screen shows.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                               "-br", "-nolisten", "tcp"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = os.read(read, 32).decode().strip()
    os.close(read)
    return server, ":" + number


def grab(display, root, x, y, width, height):
    """The bytes of a rectangle of the root window, which holds what every window shows."""
    image = x11.XGetImage(display, root, x, y, width, height, ALL_PLANES, Z_PIXMAP)
    if not image:
        return b""
    header = XImage.from_address(image)
    data = ctypes.string_at(header.data, header.bytes_per_line * header.height)
    x11.XFree(header.data)
    x11.XFree(image)
    return data


def proc_status(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_ms(pid):
    """The CPU time all the process's threads have used, from the scheduler's own count."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total / 1e6


def wakeups(pid):
    """Context switches of all the process's threads."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def row(label, figure, goal="", ratio=None):
    shown = f"{ratio:.2f}x" if ratio is not None else ""
    print(f"{label:<46} {figure:<30} {goal:<24} {shown}")


def main():
    server, name = start_server()
    workdir = tempfile.mkdtemp(prefix="celbox-measure-window-")
    env = {k: v for k, v in os.environ.items() if not k.startswith("WAYLAND")}
    env["DISPLAY"] = name
    display = None
    for _ in range(100):  # the server may take a moment to take clients after it names itself
        display = x11.XOpenDisplay(name.encode())
        if display:
            break
        time.sleep(0.02)
    if not display:
        sys.exit("measure_window.py: cannot open the X server " + name)
    root = x11.XDefaultRootWindow(display)
    program = None
    try:
        # The window is centred on the 1280 x 800 screen at twice 640 x 400: it fills it. The
        # status line is screen row 24, 32 pixels high at that scale; its first cell holds the
        # "M" of "MOUSE" from the first frame on. Small grabs keep the server's time for the
        # program.
        status = (0, 23 * 32, 1280, 32)
        first_cell = (0, 23 * 32, 16, 32)
        blank = grab(display, root, *first_cell)
        firsts, cpu = [], []
        def first_pixels(argv):
            """From the start of `argv` to the first pixels of its window on the server."""
            start = time.monotonic()
            # The program's notice of the rescue file at each end is not a figure.
            process = subprocess.Popen(argv, env=env, cwd=workdir, stderr=subprocess.DEVNULL)
            while grab(display, root, *first_cell) == blank:
                if process.poll() is not None:
                    sys.exit(f"measure_window.py: {argv[0]} ended, status {process.returncode}")
                if time.monotonic() - start > 10:
                    sys.exit(f"measure_window.py: {argv[0]} drew nothing in 10 s")
                time.sleep(0.0005)
            return (time.monotonic() - start) * 1000, process

        def end(process):
            process.terminate()
            process.wait()
            time.sleep(0.2)  # the screen black again

        # The floor: an Xlib program that opens a window as large and fills it, taken in turns
        # with the program's own start.
        floor_program = os.path.join(workdir, "window_floor")
        built = subprocess.run(["cc", "-O2", "-o", floor_program,
                                os.path.join(os.path.dirname(__file__), "window_floor.c"),
                                "-lX11"], stderr=subprocess.DEVNULL).returncode == 0
        floors, floor_cpu, floor_rss = [], [], 0
        for attempt in range(5):
            if built:
                floor_ms, process = first_pixels([floor_program])
                floors.append(floor_ms)
                floor_cpu.append(cpu_ms(process.pid))
                if attempt == 4:
                    time.sleep(0.5)
                    floor_rss = proc_status(process.pid, "VmRSS") / 1024
                end(process)
            first_ms, program = first_pixels([binary, "--window"])
            firsts.append(first_ms)
            cpu.append(cpu_ms(program.pid))
            if attempt < 4:
                end(program)
        pid = program.pid
        print(f"{'figure':<46} {'measured':<30} {'goal':<24} ratio")
        first = statistics.median(firsts)
        row("window: first drawn frame", f"{first:.1f} ms (best {min(firsts):.1f})",
            "within 40 ms", first / 40)
        if floors:
            floor = statistics.median(floors)
            row("window: first frame beside the floor", f"{first / floor:.2f}x ({floor:.1f} ms)",
                "within 2x the floor", first / floor / 2)
        cpu_median = statistics.median(cpu)
        if floor_cpu:
            floor_cpu_median = statistics.median(floor_cpu)
            row("window: CPU until the first frame",
                f"{cpu_median:.1f} ms ({floor_cpu_median:.1f} floor)", "within 3x the floor",
                cpu_median / floor_cpu_median / 3)
        else:
            row("window: CPU until the first frame", f"{cpu_median:.1f} ms", "")
        time.sleep(0.5)
        rss = proc_status(pid, "VmRSS") / 1024
        if floor_rss:
            row("window: resident memory", f"{rss:.1f} MB ({floor_rss:.1f} floor)",
                "within 2x the floor", rss / floor_rss / 2)
        else:
            row("window: resident memory", f"{rss:.1f} MB", "")
        threads = proc_status(pid, "Threads")
        row("window: threads", f"{threads}", "at most 2", threads / 2)
        with open(f"/proc/{pid}/maps") as f:
            names = {line.split()[-1].rsplit("/", 1)[-1] for line in f if "/" in line}
        mapped = sorted(n for n in names if any(gl in n for gl in GL_LIBRARIES))
        row("window: OpenGL libraries mapped", ", ".join(mapped) or "none", "none")
        mapped = sorted(n for n in names if any(a in n for a in AUDIO_LIBRARIES))
        row("window: sound libraries mapped", ", ".join(mapped) or "none", "none")
        row("window: libraries mapped", f"{sum('.so' in n for n in names)}", "")

        # Pointer moves between two cells of the drawing; the status line shows where it is.
        latencies = []
        for step in range(40):
            before = grab(display, root, *status)
            x = (20 + step % 2) * 16 + 8
            start = time.monotonic()
            x11.XWarpPointer(display, 0, root, 0, 0, 0, 0, x, 10 * 32 + 16)
            x11.XSync(display, 0)
            while grab(display, root, *status) == before:
                if time.monotonic() - start > 2:
                    break
            latencies.append((time.monotonic() - start) * 1000)
            time.sleep(0.03)
        median = statistics.median(latencies)
        row("window: pointer move to changed pixels",
            f"{median:.2f} ms median, {max(latencies):.2f} max", "within 2 ms", median / 2)

        time.sleep(0.5)
        woken, start = wakeups(pid), time.monotonic()
        time.sleep(idle_seconds)
        rate = (wakeups(pid) - woken) / (time.monotonic() - start)
        row(f"window: idle, pointer still, {idle_seconds:.0f} s", f"{rate:.2f} wake-ups/s",
            "0 wake-ups/s")
    finally:
        if program is not None and program.poll() is None:
            program.terminate()
            program.wait()
        x11.XCloseDisplay(display)
        server.terminate()
        server.wait()


main()
