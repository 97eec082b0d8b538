#!/usr/bin/env bash
# Underruns of the sound ring while every core is loaded: the magazine plays in its main menu
# (a Sound Blaster 16 at 44100 Hz, 16-bit stereo) through SDL's disk audio driver, in real
# time, while one busy loop per core runs for 60 s. The device plays silence (zero frames)
# whenever the ring runs dry, so every gap of zero frames in the sound written under load is
# counted; the piece's own silence before it loops (0.66 s) is longer than any gap counted,
# and the offline render of the piece is counted the same way as a control.
# Usage: measure-underruns.sh [MOLVANE2] [DIRECTORY_WITH_THE_ISSUE_FILES] [SECONDS]
set -euo pipefail

program=$(realpath "${1:-build/molvane2}")
files=$(realpath "${2:-build}")
seconds=${3:-60}
tool="$(dirname "$program")/molvane2-tool"
loads=()
more_cleanup() { for p in "${loads[@]}"; do kill "$p" 2>/dev/null || true; done; }
source "$(dirname "$0")/measure-scratch.sh" underruns
printf '\x04\x00\x20\x02\x05\x01\x44\xac' >"$work/SOUND.CFG"

tmux -L "$socket" new-session -d -s play -x 100 -y 32 -c "$work" \
  "env TERM=xterm-256color SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$work/audio.raw' '$program'; sleep 600"
sleep 20  # the intro, then the main menu with the music

from=$(stat -c %s "$work/audio.raw")
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  loads+=($!)
done
sleep "$seconds"
to=$(stat -c %s "$work/audio.raw")
load=$(cut -d' ' -f1 /proc/loadavg)
for p in "${loads[@]}"; do kill "$p" 2>/dev/null || true; done
loads=()

"$tool" render "$files/Molvane2.DSM" "$work/offline.wav" --card 4 --rate 44100 --seconds 120 >/dev/null

python3 - "$work/audio.raw" "$from" "$to" "$work/offline.wav" "$(nproc)" "$load" <<'EOF'
import array, sys

RATE = 44100
SHORTEST, LONGEST = 16, int(0.3 * RATE)  # frames: 0.36 ms to 0.3 s


def gaps(data):
    samples = array.array("h")
    samples.frombytes(data[:len(data) // 4 * 4])
    found, run = [], 0
    for left, right in zip(samples[0::2], samples[1::2]):
        if left == 0 and right == 0:
            run += 1
            continue
        if SHORTEST <= run <= LONGEST:
            found.append(run)
        run = 0
    return found


raw, start, end, offline, cores, load = sys.argv[1:]
with open(raw, "rb") as f:
    f.seek(int(start) // 4 * 4)
    live = f.read(int(end) - int(start))
with open(offline, "rb") as f:
    reference = f.read()[44:]
under_load = gaps(live)
control = gaps(reference)
print("%d gaps of silence (%d frames to 0.3 s) in %.1f s of sound played while %s busy loops ran "
      "(load average %s); longest %d frames; the offline render has %d"
      % (len(under_load), SHORTEST, len(live) / 4 / RATE, cores, load, max(under_load, default=0), len(control)))
EOF
