#!/usr/bin/env bash
# The magazine in a real terminal under tmux, as a reader uses it: the setup answered with
# keys, the intro waited out, the articles section and an article opened, back, Esc to the
# end; the terminal is usable afterwards and a second run skips the setup. Then SIGTERM in
# the main menu, and the terminal modes must be back.
# Usage: terminal_tour.sh MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES
set -euo pipefail

program=$(realpath "$1")
files=$(realpath "$2")
work=$(mktemp -d)
# Each run gets a tmux server of its own: a server being killed may still answer a new client.
runs=0
socket=""
trap 'for n in $(seq "$runs"); do tmux -L "molvane-test-$$-$n" kill-server 2>/dev/null || true; done; rm -rf "$work"' EXIT
cp "$files/Molvane2.Dat" "$files/Molvane2.DSM" "$work/"

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux -L "$socket" capture-pane -p -t tour >&2 || true
  exit 1
}

# Waits until the pane shows the text, for at most $2 seconds.
expect_text() {
  local text=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    tmux -L "$socket" capture-pane -p -t tour | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  fail "\"$text\" did not show within ${seconds}s"
}

keys() { tmux -L "$socket" send-keys -t tour "$@"; }

start() {
  [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket="molvane-test-$$-$runs"
  tmux -L "$socket" new-session -d -s tour -x 100 -y 32 -c "$work" \
    "TERM=xterm-256color '$program'; echo EXIT=\$?; stty -a; sleep 60"
}

# The terminal modes after the program: canonical input and echo back on.
expect_restored() {
  expect_text "EXIT=$1" 15
  local modes
  modes=$(tmux -L "$socket" capture-pane -p -t tour -S -50)
  grep -qE '(^| )icanon( |$)' <<<"$modes" || fail "canonical mode not restored"
  grep -qE '(^| )echo( |$)' <<<"$modes" || fail "echo not restored"
}

# First run: no SOUND.CFG, so the setup asks; None needs one page.
start
expect_text "page 1/5" 10
expect_text "Gravis  Ultras0und" 5
keys Enter
expect_text "^P pause" 30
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
[ -s "$work/SOUND.CFG" ] || fail "SOUND.CFG was not written"

# Second run: the setup is skipped; SIGTERM in the main menu.
start
expect_text "^P pause" 30
if tmux -L "$socket" capture-pane -p -t tour | grep -qF "page 1/5"; then fail "the setup ran again"; fi
shell_pid=$(tmux -L "$socket" display-message -p -t tour '#{pane_pid}')
pkill -TERM -P "$shell_pid" -f "^$program\$" || fail "no program to signal"
expect_restored 143
echo "terminal tour passed"
