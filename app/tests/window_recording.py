#!/usr/bin/env python3
"""--wav in the window when the display goes away: the X server (Xvfb) is killed under the
magazine while it records what SDL's dummy audio device plays. The program ends, and the WAV
header's sizes are those of the sound in the file, so the recording plays to where it was cut.

Usage: window_recording.py MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SOUND_BLASTER_16 = bytes([0x04, 0x00, 0x20, 0x02, 0x05, 0x01, 0x44, 0xAC])  # 0x220, IRQ 5, DMA 1, 44100 Hz
SECOND_BYTES = 44100 * 4


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    program, files = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    work = tempfile.mkdtemp()
    processes = []
    try:
        for name in ("Molvane2.Dat", "Molvane2.DSM"):
            shutil.copy(os.path.join(files, name), work)
        with open(os.path.join(work, "SOUND.CFG"), "wb") as f:
            f.write(SOUND_BLASTER_16)

        # An X server of its own, on a display number it picks.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], pass_fds=[write_end],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            fail("Xvfb did not start")

        wav = os.path.join(work, "heard.wav")
        env = dict(os.environ, DISPLAY=":" + number, SDL_AUDIODRIVER="dummy", HOME=work)
        window = subprocess.Popen([program, "--window", "--wav", wav], cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
        processes.append(window)

        # Two seconds of sound and a part of the next, then the display goes.
        deadline = time.monotonic() + 60
        while not os.path.exists(wav) or os.path.getsize(wav) < 44 + 2.5 * SECOND_BYTES:
            if window.poll() is not None:
                fail("the magazine ended early (%d): %s" % (window.returncode, window.stderr.read().decode()))
            if time.monotonic() > deadline:
                fail("less than 2.5 s recorded within 60 s")
            time.sleep(0.1)
        xvfb.kill()
        xvfb.wait()
        try:
            window.wait(timeout=20)
        except subprocess.TimeoutExpired:
            fail("the magazine went on without its display")

        data = open(wav, "rb").read()
        riff, = struct.unpack("<I", data[4:8])
        sound, = struct.unpack("<I", data[40:44])
        if riff != len(data) - 8 or sound != len(data) - 44:
            fail("RIFF size %d and data size %d in a file of %d bytes" % (riff, sound, len(data)))
        if sound % 4:
            fail("a part of a frame at the end")
        print("window recording passed")
    finally:
        for p in processes:
            if p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(work, ignore_errors=True)


main()
