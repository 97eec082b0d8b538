#!/usr/bin/env python3
"""--wav in the window, cut short while it records what SDL's dummy audio device plays: by the
display going away (the X server, Xvfb, killed under the magazine) or by a signal that ends
the program. The program ends (by the signal itself, for a signal), and the WAV header's
sizes are those of the sound in the file, so the recording plays to where it was cut.

Usage: window_recording.py MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES RUN
RUN: TheDisplayGoingAway or EndingSignals, each a test of its own.
"""
import os
import signal
import struct
import subprocess
import sys
import time

from window_session import window_session

SECOND_BYTES = 44100 * 4
# Signals whose default action ends the process; SDL takes none of them in the window.
ENDING_SIGNALS = [signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGPIPE, signal.SIGALRM, signal.SIGTERM,
                  signal.SIGINT]


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def record(session, display, wav):
    """Starts the magazine in the window recording into `wav`; returns once two and a half
    seconds of sound are in the file."""
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=session.work)
    window = session.start([program, "--window", "--wav", wav], cwd=session.work, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    while not os.path.exists(wav) or os.path.getsize(wav) < 44 + 2.5 * SECOND_BYTES:
        if window.poll() is not None:
            fail("the magazine ended early (%d): %s" % (window.returncode, window.stderr.read().decode()))
        if time.monotonic() > deadline:
            fail("less than 2.5 s recorded within 60 s")
        time.sleep(0.1)
    return window


def wait_for_end(window, what):
    try:
        window.wait(timeout=20)
    except subprocess.TimeoutExpired:
        fail("the magazine went on after " + what)


def check_sizes(wav, what):
    data = open(wav, "rb").read()
    riff, = struct.unpack("<I", data[4:8])
    sound, = struct.unpack("<I", data[40:44])
    if riff != len(data) - 8 or sound != len(data) - 44:
        fail("%s: RIFF size %d and data size %d in a file of %d bytes" % (what, riff, sound, len(data)))
    if sound % 4:
        fail("%s: a part of a frame at the end" % what)


def the_display_going_away(session, xvfb, display):
    wav = os.path.join(session.work, "heard.wav")
    window = record(session, display, wav)
    xvfb.kill()
    xvfb.wait()
    wait_for_end(window, "its display went away")
    check_sizes(wav, "the display gone")


def ending_signals(session, xvfb, display):
    for number in ENDING_SIGNALS:
        name = signal.Signals(number).name
        wav = os.path.join(session.work, name + ".wav")
        window = record(session, display, wav)
        window.send_signal(number)
        wait_for_end(window, name)
        if window.returncode != -number:
            fail("%s: the program ended with %d, not by the signal" % (name, window.returncode))
        check_sizes(wav, name)


RUNS = {"TheDisplayGoingAway": the_display_going_away, "EndingSignals": ending_signals}

program, files = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
run = sys.argv[3] if len(sys.argv) > 3 else ""
if run not in RUNS:
    print("usage: %s MOLVANE2 DIRECTORY RUN; no run named '%s'" % (sys.argv[0], run), file=sys.stderr)
    sys.exit(2)
with window_session(files) as session:
    started = session.start_xvfb()
    if not started:
        fail("Xvfb did not start")
    RUNS[run](session, *started)
print("window recording: %s passed" % run)
