#!/usr/bin/env python3
"""--wav in the window when the display goes away: the X server (Xvfb) is killed under the
magazine while it records what SDL's dummy audio device plays. The program ends, and the WAV
header's sizes are those of the sound in the file, so the recording plays to where it was cut.

Usage: window_recording.py MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES
"""
import os
import struct
import subprocess
import sys
import time

from window_session import window_session

SECOND_BYTES = 44100 * 4


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    program, files = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    with window_session(files) as session:
        started = session.start_xvfb()
        if not started:
            fail("Xvfb did not start")
        xvfb, display = started

        wav = os.path.join(session.work, "heard.wav")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=session.work)
        window = session.start([program, "--window", "--wav", wav], cwd=session.work, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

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


main()
