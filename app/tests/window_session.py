"""For the window tests: a working directory with the issue's files and a Sound Blaster 16 in
SOUND.CFG, an X server of its own (Xvfb) on a display number it picks, and every process
started ended and the directory removed at the end."""
import contextlib
import os
import shutil
import subprocess
import tempfile

SOUND_BLASTER_16 = bytes([0x04, 0x00, 0x20, 0x02, 0x05, 0x01, 0x44, 0xAC])  # 0x220, IRQ 5, DMA 1, 44100 Hz


class WindowSession:
    def __init__(self, files, work, processes):
        self.work = work
        self.processes = processes
        for name in ("Molvane2.Dat", "Molvane2.DSM"):
            shutil.copy(os.path.join(files, name), work)
        with open(os.path.join(work, "SOUND.CFG"), "wb") as f:
            f.write(SOUND_BLASTER_16)

    def start(self, *args, **kwargs):
        """A process, ended at the end of the session if it still runs."""
        process = subprocess.Popen(*args, **kwargs)
        self.processes.append(process)
        return process

    def start_xvfb(self):
        """(the X server's process, its display name), or None when it did not start."""
        read_end, write_end = os.pipe()
        xvfb = self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                          pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        return (xvfb, ":" + number) if number else None


@contextlib.contextmanager
def window_session(files):
    work = tempfile.mkdtemp(prefix="molvane-window-")
    processes = []
    try:
        yield WindowSession(files, work, processes)
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)
