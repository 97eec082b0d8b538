#!/usr/bin/env bash
# Peak resident memory of the magazine per sound card: for each card of the setup (None, the
# Sound Blasters, the UltraSound, each at its highest rate) one run through the intro, the
# main menu, a section and an article, the largest resident set the process reached (its
# rusage), in kB. Headless on the virtual clock, or 12 s in real time in the window (an Xvfb
# of its own, SDL's disk audio driver) or the terminal (a tmux pane of its own), ended with
# SIGTERM. Each figure is the median of RUNS runs (default 3).
# Usage: measure-peak-memory.sh headless|window|terminal [MOLVANE2] [DIRECTORY_WITH_THE_ISSUE_FILES]
set -euo pipefail

face=${1:?headless, window or terminal}
program=$(realpath "${2:-build/molvane2}")
files=$(realpath "${3:-build}")
runs=${RUNS:-3}
seconds=12
source "$(dirname "$0")/measure-scratch.sh" memory
printf 'wait 20000\nkey Down\nkey Enter\nwait 3000\nkey Enter\nwait 3000\n' >"$work/tour.txt"

# Runs the command given and writes the largest resident set of it and what it started, in
# kB, to the file named first; with a number of seconds second, ends it with SIGTERM then.
cat >"$work/peak.py" <<'EOF'
import resource, subprocess, sys
out, seconds, command = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
if seconds > 0:
    try:
        child.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        child.terminate()
child.wait()
with open(out, "w") as f:
    print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, file=f)
EOF

case "$face" in
  headless) ;;
  window)
    start_xvfb
    ;;
  terminal) ;;
  *) echo "usage: $0 headless|window|terminal [MOLVANE2] [FILES]" >&2; exit 2 ;;
esac

# One run with the SOUND.CFG given; prints the peak in kB.
peak() {
  printf '%b' "$1" >"$work/SOUND.CFG"
  rm -f "$work/peak"
  case "$face" in
    headless)
      (cd "$work" && python3 peak.py peak 0 "$program" --headless tour.txt --issue .)
      ;;
    window)
      (cd "$work" && env DISPLAY="$display" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
        python3 peak.py peak "$seconds" "$program" --window --issue .)
      ;;
    terminal)
      tmux -L "$socket" new-session -d -x 100 -y 32 -c "$work" \
        "env TERM=xterm-256color SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null python3 peak.py peak $seconds '$program' --issue ."
      while [ ! -s "$work/peak" ]; do sleep 0.5; done
      ;;
  esac
  cat "$work/peak"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "peak resident memory, $face, median of $runs runs:"
while read -r name cfg; do
  figure=$(for _ in $(seq "$runs"); do peak "$cfg"; done | median)
  printf '  %-22s %6d kB\n' "$name" "$figure"
done <<'CARDS'
None \x00\x00\x20\x02\x05\x01\x44\xac
SoundBlaster \x01\x00\x20\x02\x05\x01\x22\x56
SoundBlaster-2.01 \x02\x00\x20\x02\x05\x01\x44\xac
SoundBlasterPro \x03\x00\x20\x02\x05\x01\x22\x56
SoundBlaster16 \x04\x00\x20\x02\x05\x01\x44\xac
GravisUltraSound \x05\x00\x40\x02\x05\x01\x44\xac
CARDS
