#!/usr/bin/env bash
# --wav in the terminal. A recording cut short by a signal: the WAV header's sizes are those
# of the sound in the file, so it plays to where it was cut; with an audio device (SDL's
# dummy driver; what it played is written by a thread of its own) and without one (what the
# card played), for SIGTERM and SIGHUP. A run with no card (--no-sound) records its silence,
# as long as the run, also when a signal ends it.
# Usage: terminal_recording.sh MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES RUN
# RUN: CutShortWithADevice, CutShortWithoutADevice, NoCardRecordsItsSilence or
# NoCardCutShortWithADevice, each a test of its own.
set -euo pipefail

program=$(realpath "$1")
files=$(realpath "$2")
work=$(mktemp -d)
pane=recording
trap 'kill_servers; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$socket" ]; then
    echo "--- screen ---" >&2
    pane_text >&2 || true
  fi
  exit 1
}

source "$(dirname "$0")/tmux_pane.sh"

cp "$files/Molvane2.Dat" "$files/Molvane2.DSM" "$work/"
printf '\x04\x00\x20\x02\x05\x01\x44\xac' >"$work/SOUND.CFG"  # Sound Blaster 16, 44100 Hz
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }

# The program in the pane (its pid in $work/pid) ended by SIG$1.
end_with() {
  kill -"$1" "$(cat "$work/pid")"
  for _ in $(seq 50); do kill -0 "$(cat "$work/pid")" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$(cat "$work/pid")" 2>/dev/null; then fail "SIG$1 did not end the program"; fi
}

# The header of the WAV file $1 counts the sound in it, in whole frames of $2 bytes; $3 names
# the run.
check_sizes() {
  local size
  size=$(stat -c %s "$1")
  [ "$(u32 "$1" 4)" = $((size - 8)) ] || fail "$3: RIFF size $(u32 "$1" 4), file $size bytes"
  [ "$(u32 "$1" 40)" = $((size - 44)) ] || fail "$3: data size $(u32 "$1" 40), file $size bytes"
  [ $(((size - 44) % $2)) = 0 ] || fail "$3: a part of a frame at the end"
}

# SIGTERM and SIGHUP in the middle of a recording through the audio driver $1.
cut_short() {
  local driver=$1 wav size
  for signal in TERM HUP; do
    wav="$work/$driver-$signal.wav"
    echo "run: SDL_AUDIODRIVER=$driver, SIG$signal" >&2
    new_pane "$work" "echo \$\$ >'$work/pid'; exec env HOME='$work' TERM=xterm-256color \
SDL_AUDIODRIVER=$driver '$program' --wav '$wav' 2>'$work/err'"
    expect_text "^P pause" 40
    sleep 2
    # The pane's process is the program itself (exec), so the signal reaches it alone.
    end_with "$signal"
    size=$(stat -c %s "$wav")
    [ "$size" -gt $((44 + 44100 * 4)) ] || fail "$driver, SIG$signal: less than a second recorded ($size bytes)"
    check_sizes "$wav" 4 "$driver, SIG$signal"
  done
}
CutShortWithADevice() { cut_short dummy; }
CutShortWithoutADevice() { cut_short molvane-no-such-driver; }

# No card: the magazine plays nothing, and the recording is that silence, as long as the run.
NoCardRecordsItsSilence() {
  local wav size rate frame started ran_ms recorded_ms
  wav="$work/none.wav"
  echo "run: --no-sound" >&2
  new_pane "$work" "env HOME='$work' TERM=xterm-256color '$program' --no-sound --wav '$wav' 2>'$work/err'; \
echo EXIT=\$?; sleep 60"
  started=$(date +%s%N)
  expect_text "^P pause" 40
  sleep 1
  keys Escape
  expect_text "EXIT=0" 30
  ran_ms=$((($(date +%s%N) - started) / 1000000))
  [ -f "$wav" ] || fail "--no-sound recorded no file"
  size=$(stat -c %s "$wav")
  rate=$(u32 "$wav" 24)
  frame=$(od -An -tu2 -j32 -N2 "$wav" | tr -d ' ')
  check_sizes "$wav" "$frame" "--no-sound"
  recorded_ms=$(((size - 44) * 1000 / frame / rate))
  # From the start of the run to its end: within the time the pane was watched.
  if [ "$recorded_ms" -le 1000 ] || [ "$recorded_ms" -gt "$ran_ms" ]; then
    fail "--no-sound: $recorded_ms ms recorded in a run of at most $ran_ms ms"
  fi
  [ -z "$(od -An -v -tx1 -j44 "$wav" | tr -d ' 0\n')" ] || fail "--no-sound: the recording is not silent"
}

# No card, ended by SIGTERM before anything sounded, with an audio device: the recording is
# there, valid, silent and in the speaker's format (44100 Hz mono 16-bit), from the start of
# the run to the signal.
NoCardCutShortWithADevice() {
  local wav size started ran_ms recorded_ms
  wav="$work/none-cut.wav"
  echo "run: --no-sound, SDL_AUDIODRIVER=dummy, SIGTERM" >&2
  started=$(date +%s%N)
  new_pane "$work" "echo \$\$ >'$work/pid'; exec env HOME='$work' TERM=xterm-256color \
SDL_AUDIODRIVER=dummy '$program' --no-sound --wav '$wav' 2>'$work/err'"
  expect_text "^P pause" 40
  sleep 2
  ran_ms=$((($(date +%s%N) - started) / 1000000))
  end_with TERM
  [ -f "$wav" ] || fail "--no-sound cut short left no file"
  size=$(stat -c %s "$wav")
  [ "$(u32 "$wav" 24)" = 44100 ] || fail "--no-sound cut short: rate $(u32 "$wav" 24)"
  [ "$(od -An -tu2 -j22 -N2 "$wav" | tr -d ' ')" = 1 ] || fail "--no-sound cut short: not mono"
  [ "$(od -An -tu2 -j34 -N2 "$wav" | tr -d ' ')" = 16 ] || fail "--no-sound cut short: not 16-bit"
  check_sizes "$wav" 2 "--no-sound cut short"
  recorded_ms=$(((size - 44) * 1000 / 2 / 44100))
  # From the start: all but the program's start-up and the last turn of the recording thread.
  if [ "$recorded_ms" -lt $((ran_ms - 1500)) ] || [ "$recorded_ms" -gt $((ran_ms + 1000)) ]; then
    fail "--no-sound cut short: $recorded_ms ms recorded in a run of $ran_ms ms before the signal"
  fi
  [ -z "$(od -An -v -tx1 -j44 "$wav" | tr -d ' 0\n')" ] || fail "--no-sound cut short: the recording is not silent"
}

run=${3-}
declare -F "$run" >/dev/null || { echo "usage: $0 MOLVANE2 DIRECTORY RUN; no run named '$run'" >&2; exit 2; }
"$run"
echo "terminal recording: $run passed"
