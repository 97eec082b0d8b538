#!/usr/bin/env bash
# How long a reader waits, with and without hurrying (Tab): from the start of the magazine to
# its main menu, and from Esc in the main menu to the end of the goodbye, in a tmux pane with
# a Sound Blaster 16 at 44100 Hz playing through SDL's disk audio driver. The hurried run
# presses Tab once the intro shows and keeps it on to the end. Prints the seconds of each,
# read from the screen every 20 ms, and the CPU the program used up to the main menu.
# Usage: measure-hurry.sh [MOLVANE2] [DIRECTORY_WITH_THE_ISSUE_FILES]
set -euo pipefail

program=$(realpath "${1:-build/molvane2}")
files=$(realpath "${2:-build}")
source "$(dirname "$0")/measure-scratch.sh" hurry
printf '%b' '\x04\x00\x20\x02\x05\x01\x44\xac' >"$work/SOUND.CFG"

screen() { tmux -L "$socket" capture-pane -p -t hurry; }
now() { date +%s.%N; }
# Waits until the screen matches the pattern (grep -E); at most a minute.
await() {
  for _ in $(seq 3000); do
    grep -qE -- "$1" <<<"$(screen)" && return 0
    sleep 0.02
  done
  echo "\"$1\" did not show within a minute" >&2
  screen >&2
  exit 1
}
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{printf "%.2f", ($14 + $15) / hz}' "/proc/$1/stat"; }

# measure NAME HURRY: one run from the start to its end.
measure() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -f "$work/pid"
  local started
  started=$(now)
  tmux -L "$socket" new-session -d -s hurry -x 100 -y 32 -c "$work" \
    "echo \$\$ >pid; env TERM=xterm-256color SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null '$program'; echo EXIT=\$?; sleep 60"
  if [ "$2" = yes ]; then
    await '[^[:space:]]'
    tmux -L "$socket" send-keys -t hurry Tab
  fi
  await '\^P pause'
  local menu cpu
  menu=$(now)
  cpu=$(cpu_seconds "$(pgrep -P "$(cat "$work/pid")" -x molvane2)")
  sleep 1
  local leaving
  leaving=$(now)
  tmux -L "$socket" send-keys -t hurry Escape
  await 'EXIT=0'
  local ended
  ended=$(now)
  awk -v n="$1" -v s="$started" -v m="$menu" -v l="$leaving" -v e="$ended" -v c="$cpu" \
    'BEGIN { printf "%-12s start to the main menu %5.2f s (CPU %s s), Esc to the end %5.2f s\n", n, m - s, c, e - l }'
}

measure "own pace:" no
measure "hurried:" yes
