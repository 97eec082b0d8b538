#!/usr/bin/env bash
# CPU use of the magazine while its main menu idles with the music playing and the meters
# moving: a Sound Blaster 16 at 44100 Hz through SDL's disk audio driver, measured from
# /proc over 20 seconds. Prints the figure as a percentage of one core, that of the main
# thread and its wake-ups a second (its voluntary context switches), the context switches a
# second of all threads, the resident memory and the number of threads; for the terminal also
# the bytes it writes a second, and those of the second in which it draws all again. It
# measures the process it started itself, whatever else runs.
# Usage: measure-idle-cpu.sh terminal|window [MOLVANE2] [DIRECTORY_WITH_THE_ISSUE_FILES]
set -euo pipefail

mode=${1:?terminal or window}
program=$(realpath "${2:-build/molvane2}")
files=$(realpath "${3:-build}")
seconds=20
source "$(dirname "$0")/measure-scratch.sh" cpu
printf '%b' "${MOLVANE_CFG:-\x04\x00\x20\x02\x05\x01\x44\xac}" >"$work/SOUND.CFG"

audio="SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ${MOLVANE_ENV:-}"
case "$mode" in
  terminal)
    tmux -L "$socket" new-session -d -s cpu -x 100 -y 32 -c "$work" \
      "echo \$\$ >pid; exec env TERM=xterm-256color $audio '$program'"
    ;;
  window)
    start_xvfb
    tmux -L "$socket" new-session -d -s cpu -x 100 -y 32 -c "$work" \
      "echo \$\$ >pid; exec env DISPLAY=$display $audio '$program' --window"
    ;;
  *) echo "usage: $0 terminal|window [MOLVANE2] [FILES]" >&2; exit 2 ;;
esac

# The pane's shell writes its process id, then becomes the magazine.
sleep 1
pid=$(cat "$work/pid" 2>/dev/null || true)
if [ -z "$pid" ] || [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != "$program" ]; then
  echo "the magazine did not start" >&2
  exit 1
fi
# The intro is over well within 20 s; the main menu then waits for a key.
sleep 20

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
main_ticks() { awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat"; }
# What the main thread writes: the terminal's output (the sound goes out on its own thread).
written() { awk '$1 == "wchar:" {print $2}' "/proc/$pid/task/$pid/io"; }
# The main thread's wake-ups: each time it slept and was woken again.
wakeups() { awk '$1 == "voluntary_ctxt_switches:" {print $2}' "/proc/$pid/task/$pid/status"; }
switches() { cat /proc/"$pid"/task/*/status | awk '$1 ~ /ctxt_switches:$/ {n += $2} END {print n}'; }
hz=$(getconf CLK_TCK)
before=$(ticks)
main_before=$(main_ticks)
bytes_before=$(written)
wakeups_before=$(wakeups)
switches_before=$(switches)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
main_after=$(main_ticks)
bytes_after=$(written)
wakeups_after=$(wakeups)
switches_after=$(switches)
end=$(date +%s.%N)
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" -v m="$mode" \
  'BEGIN { printf "%s: %.2f %% of one core over %.1f s of the idle main menu\n", m, 100 * t / hz / (e - s), e - s }'
awk -v t=$((main_after - main_before)) -v hz="$hz" -v w=$((wakeups_after - wakeups_before)) \
  -v c=$((switches_after - switches_before)) -v s="$start" -v e="$end" \
  'BEGIN { printf "main thread: %.2f %% of one core, %.0f wake-ups a second; all threads: %.0f context switches a second\n",
           100 * t / hz / (e - s), w / (e - s), c / (e - s) }'
awk '$1 == "VmRSS:" {rss = $2} $1 == "Threads:" {threads = $2}
  END { printf "resident: %.1f MB; threads: %d\n", rss / 1024, threads }' "/proc/$pid/status"
if [ "$mode" = terminal ]; then
  awk -v b=$((bytes_after - bytes_before)) -v s="$start" -v e="$end" \
    'BEGIN { printf "terminal output: %.0f bytes a second\n", b / (e - s) }'
  # A new size makes the front-end draw the whole page again.
  bytes_before=$(written)
  tmux -L "$socket" resize-window -t cpu -x 96 -y 30
  sleep 1
  awk -v b=$(($(written) - bytes_before)) \
    'BEGIN { printf "terminal output in the second of a whole redraw: %d bytes\n", b }'
fi
