#!/usr/bin/env bash
# The magazine in a real terminal under tmux, as a reader uses it: the setup answered with
# keys, the intro waited out, the articles section and an article opened, back, Esc to the
# end; the terminal is usable afterwards. A later run with a SOUND.CFG skips the setup, and
# SIGTERM in the main menu gives the terminal modes back; Tab hurries the waits. Each run is
# a test of its own.
# Usage: terminal_tour.sh MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES RUN (a function below)
set -euo pipefail

program=$(realpath "$1")
files=$(realpath "$2")
work=$(mktemp -d)
pane=tour
trap 'kill_servers; rm -rf "$work"' EXIT
cp "$files/Molvane2.Dat" "$files/Molvane2.DSM" "$work/"

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  pane_text >&2 || true
  exit 1
}
source "$(dirname "$0")/tmux_pane.sh"

start() { new_pane "$work" "TERM=xterm-256color '$program'; echo EXIT=\$?; stty -a; sleep 60"; }

# The terminal modes after the program: canonical input and echo back on.
expect_restored() {
  expect_text "EXIT=$1" 15
  local modes
  modes=$(pane_text -S -50)
  grep -qE '(^| )icanon( |$)' <<<"$modes" || fail "canonical mode not restored"
  grep -qE '(^| )echo( |$)' <<<"$modes" || fail "echo not restored"
}

# SOUND.CFG as the setup writes it for None: card 0 with the defaults 0x220, IRQ 5, DMA 1,
# 44100 Hz.
none_config='\x00\x00\x20\x02\x05\x01\x44\xac'

# No SOUND.CFG, so the setup asks; None needs one page.
TheSetupAnArticleAndEscToTheEnd() {
  start
  expect_text "page 1/5" 10
  expect_text "Gravis  Ultras0und" 5
  keys Enter
  hurry_to_the_main_menu
  keys Down
  sleep 0.3
  keys Enter
  expect_text "enter reads" 10
  sleep 1
  keys Enter
  expect_text "position" 10
  expect_text "title  :" 5
  sleep 1
  keys Enter
  expect_text "enter reads" 10
  sleep 1
  keys Escape
  expect_text "^P pause" 10
  sleep 1
  keys Escape
  expect_text "thanks for reading" 15
  expect_restored 0
  cmp -s "$work/SOUND.CFG" <(printf '%b' "$none_config") || fail "SOUND.CFG is not None's 8 bytes"
}

# A run with the SOUND.CFG the setup writes for None skips the setup; SIGTERM in the main menu.
ARunWithASoundCfgSkipsTheSetupAndSigtermRestoresTheModes() {
  printf '%b' "$none_config" >"$work/SOUND.CFG"
  start
  hurry_to_the_main_menu
  if grep -qF "page 1/5" <<<"$(pane_text)"; then fail "the setup ran again"; fi
  shell_pid=$(tmux -L "$socket" display-message -p -t "$pane" '#{pane_pid}')
  pkill -TERM -P "$shell_pid" -f "^$program\$" || fail "no program to signal"
  expect_restored 143
}

# Two runs start together, the first hurried with Tab once its title shows: it reaches the
# main menu while the other still plays its intro. In its help Tab is no key (the help stays
# until Enter); and when both leave at once, the hurried goodbye ends first.
TabHurriesTheIntroAndTheGoodbyeAndIsNoKeyOfTheMagazine() {
  printf '%b' "$none_config" >"$work/SOUND.CFG"
  start
  tmux -L "$socket" new-window -d -t "$pane" -c "$work" "TERM=xterm-256color '$program'; echo EXIT=\$?; sleep 60"
  other() { tmux -L "$socket" capture-pane -p -t "$pane:1"; }
  expect_text "a text-mode magazine for the scene" 10
  keys Tab
  expect_text "^P pause" 10
  if grep -qF "^P pause" <<<"$(other)"; then fail "the run at its own pace reached the main menu as soon"; fi
  keys F1
  expect_text "press a key to go back" 10
  keys Tab
  sleep 1
  grep -qF "press a key to go back" <<<"$(pane_text)" || fail "Tab ended the help: the magazine got it as a key"
  keys Tab
  keys Enter
  expect_text "^P pause" 10
  for _ in $(seq 300); do
    grep -qF "^P pause" <<<"$(other)" && break
    sleep 0.1
  done
  grep -qF "^P pause" <<<"$(other)" || fail "the run at its own pace never reached the main menu"
  sleep 1
  keys Escape
  tmux -L "$socket" send-keys -t "$pane:1" Escape
  expect_text "EXIT=0" 10
  if grep -qF "EXIT=" <<<"$(other)"; then fail "the goodbye at its own pace ended as soon"; fi
}

run=${3-}
declare -F "$run" >/dev/null || { echo "usage: $0 MOLVANE2 DIRECTORY RUN; no run named '$run'" >&2; exit 2; }
"$run"
echo "terminal tour: $run passed"
