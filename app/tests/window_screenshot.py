#!/usr/bin/env python3
"""The magazine in its window on an X server (Xvfb), with the music playing through SDL's disk
audio driver: a screenshot of the window once the main menu shows must equal, dot for dot,
the headless run's PNG of the main menu, but for the VU bars, which move with the music.
Xvfb has no GPU, so the window must draw without ever loading OpenGL, on at most three threads.

Usage: window_screenshot.py MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES
"""
import os
import signal
import struct
import subprocess
import sys
import time
import zlib

from window_session import window_session

TITLE = "Molvane #2"
WIDTH, HEIGHT = 720, 400
# The VU bars: rows 9-15 of columns 32-48, in dots (9x16 cells).
VU_AREA = (31 * 9, 8 * 16, 48 * 9, 15 * 16)
MAIN_MENU_WITHIN_S = 60


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def read_png(path):
    """The dots of an 8-bit RGB or RGBA PNG as rows of (r, g, b) tuples."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or colour not in (2, 6) or interlace:
        fail(path + ": only 8-bit RGB or RGBA PNGs without interlace are read here")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def read_xwd(data):
    """The dots of an X window dump (ZPixmap, 24 or 32 bits a pixel) as rows of (r, g, b)."""
    if len(data) < 100:
        return None
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format = fields[0], fields[1], fields[2]
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    colours = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        fail("an X window dump of a kind not read here (version %d, format %d, %d bits)"
             % (version, pixmap_format, bits_per_pixel))
    pixels = data[header_size + colours * 12:]
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * step]
        row = []
        for x in range(width):
            value = int.from_bytes(line[x * step:(x + 1) * step], order)
            row.append((channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask)))
        rows.append(row)
    return width, height, rows


def opengl_libraries(pid):
    """The OpenGL libraries mapped into a process: the GL dispatch and Mesa's drivers."""
    found = set()
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            name = os.path.basename(line.split()[-1]) if len(line.split()) >= 6 else ""
            if name.startswith(("libGL", "libEGL", "libgallium")) or "_dri.so" in name:
                found.add(name)
    return found


def thread_count(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("Threads:"):
                return int(line.split()[1])
    return 0


def differences(expected, shot):
    """Dots that differ outside the VU bars, or None when the sizes differ."""
    if shot is None or shot[:2] != expected[:2]:
        return None
    x0, y0, x1, y1 = VU_AREA
    wrong = 0
    for y, (want, got) in enumerate(zip(expected[2], shot[2])):
        if want == got:
            continue
        for x, (a, b) in enumerate(zip(want, got)):
            if a != b and not (x0 <= x < x1 and y0 <= y < y1):
                wrong += 1
    return wrong


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    program = os.path.realpath(sys.argv[1])
    files = os.path.realpath(sys.argv[2])
    with window_session(files) as session:
        work = session.work
        # The headless run's main menu, well after the intro.
        with open(os.path.join(work, "menu.script"), "w") as f:
            f.write("wait 25000\nshot menu.png\n")
        subprocess.run([program, "--headless", "menu.script"], cwd=work, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        expected = read_png(os.path.join(work, "menu.png"))
        if expected[:2] != (WIDTH, HEIGHT):
            fail("the headless screenshot is %dx%d" % expected[:2])

        started = session.start_xvfb()
        if not started:
            fail("Xvfb did not start")
        display = started[1]

        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=os.path.join(work, "audio.raw"))
        window = session.start([program, "--window", "--scale", "1"], cwd=work, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        # Screenshots until one shows the main menu, or the time is up.
        best = None
        deadline = time.monotonic() + MAIN_MENU_WITHIN_S
        while time.monotonic() < deadline:
            if window.poll() is not None:
                fail("the magazine ended early (%d): %s" % (window.returncode, window.stderr.read().decode()))
            dump = subprocess.run(["xwd", "-silent", "-name", TITLE, "-display", display],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            wrong = differences(expected, read_xwd(dump.stdout)) if dump.returncode == 0 else None
            if wrong == 0:
                break
            if wrong is not None and (best is None or wrong < best):
                best = wrong
            time.sleep(0.5)
        else:
            fail("no screenshot of the window showed the main menu within %d s (the closest differed in %s dots)"
                 % (MAIN_MENU_WITHIN_S, best))

        if os.path.getsize(os.path.join(work, "audio.raw")) == 0:
            fail("no sound reached SDL's audio device")
        gl = opengl_libraries(window.pid)
        if gl:
            fail("the window loaded OpenGL on an X server without a GPU: " + ", ".join(sorted(gl)))
        threads = thread_count(window.pid)
        if threads > 3:
            fail("the window runs %d threads" % threads)
        window.send_signal(signal.SIGTERM)
        window.wait(timeout=10)
        print("the window showed the headless main menu, dot for dot but for the VU bars, without OpenGL")


if __name__ == "__main__":
    main()
