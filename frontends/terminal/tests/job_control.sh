#!/usr/bin/env bash
# The terminal front-end under job control, in tmux with an interactive bash: Ctrl+Z stops
# the program with the terminal put back (main screen, cursor shown), fg takes it again and
# redraws, the model's clock has stood still meanwhile, and keys reach the program again.
# The same for a SIGTSTP sent from outside. Then under a parent that waits for it (a make
# recipe, as `make run` starts the magazine, and a shell script): Ctrl+Z stops the whole
# process group, so the shell comes back, and fg brings back the program and then the parent.
# Usage: job_control.sh MOLVANE2_TERMTEST
# until_true evaluates its condition each time round, so the conditions are single-quoted.
# shellcheck disable=SC2016
set -euo pipefail

program=$(realpath "$1")
work=$(mktemp -d)
socket="molvane-jobs-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
log="$work/keys.log"
title="MOLVANE PTY TEST"

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux -L "$socket" capture-pane -p -t jobs >&2 || true
  echo "--- key log ---" >&2
  cat "$log" >&2 || true
  exit 1
}
pane() { tmux -L "$socket" capture-pane -p -t jobs; }
flag() { tmux -L "$socket" display-message -p -t jobs "#{$1}"; }
keys() { tmux -L "$socket" send-keys -t jobs "$@"; }
# Waits until the command succeeds, for at most 10 seconds.
until_true() {
  for _ in $(seq 100); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  fail "$2"
}
shows() { grep -qF -- "$1" <<<"$(pane)"; }
times() { grep -c '^time,' "$log" 2>/dev/null || true; }

tmux -L "$socket" new-session -d -s jobs -x 100 -y 30 -c "$work" \
  "env -i PATH=/usr/bin:/bin TERM=xterm-256color PS1='$ ' bash --norc --noprofile -i"
until_true 'grep -q "^[$]" <<<"$(pane)"' "no shell prompt"
keys "'$program' '$log'" Enter
until_true 'shows "$title"' "the program did not draw"
program_pid=$(pgrep -n -f "^$program $log\$") || fail "no program running"

keys t
until_true '[ "$(times)" = 1 ]' "the first t was not read"
cursor=$(flag cursor_flag)  # the program's own cursor, as drawn
keys C-z
until_true 'shows "Stopped"' "Ctrl+Z did not stop the program"
[ "$(ps -o state= -p "$program_pid")" = T ] || fail "the program is not stopped"
[ "$(flag alternate_on)" = 0 ] || fail "still on the alternate screen while stopped"
[ "$(flag cursor_flag)" = 1 ] || fail "the cursor is hidden while stopped"
shows "$title" && fail "the picture is left on the screen while stopped"
grep -q '^26,' "$log" && fail "Ctrl+Z was handed to the program as a key"

sleep 2
keys "fg" Enter
until_true 'shows "$title"' "fg did not redraw the picture"
until_true '[ "$(flag alternate_on)" = 1 ]' "fg did not take the alternate screen again"
[ "$(flag cursor_flag)" = "$cursor" ] || fail "the cursor is not drawn as before the stop"
keys t
until_true '[ "$(times)" = 2 ]' "the t after fg was not read (no raw mode?)"
gap=$(awk -F, '/^time,/ {t[n++] = $2} END {print t[1] - t[0]}' "$log")
[ "$gap" -lt 1000 ] || fail "the model's clock ran on while stopped: ${gap} ms between the two t (2 s stopped)"

kill -TSTP "$program_pid"
until_true '[ "$(pane | grep -c Stopped)" = 2 ]' "SIGTSTP did not stop the program"
[ "$(flag alternate_on)" = 0 ] || fail "still on the alternate screen after SIGTSTP"
keys "fg" Enter
until_true '[ "$(flag alternate_on)" = 1 ] && shows "$title"' "fg after SIGTSTP did not redraw"

keys Escape
until_true '! kill -0 "$program_pid" 2>/dev/null' "Esc did not end the program"
keys "echo EXIT=\$?" Enter
until_true 'shows "EXIT=0"' "the program did not end with 0"
[ "$(flag alternate_on)" = 0 ] || fail "the alternate screen is left on at the end"

# Under a parent: a make recipe, and a shell script that goes on after the program.
printf 'run:\n\t%s %s\n\t@echo PARENT-DONE\n' "'$program'" "'$log'" >"$work/Makefile"
for parent in "make -s -C '$work'" "sh -c \"'$program' '$log'; echo PARENT-DONE\""; do
  keys "clear" Enter
  until_true '! shows "EXIT="' "the screen was not cleared"
  keys "$parent" Enter
  until_true 'shows "$title"' "the program did not draw under: $parent"
  keys C-z
  until_true 'shows "Stopped"' "Ctrl+Z did not give the shell back under: $parent"
  [ "$(flag alternate_on)" = 0 ] || fail "still on the alternate screen while stopped under: $parent"
  keys "echo SHELL-BACK" Enter
  until_true 'shows "SHELL-BACK"' "the shell does not take commands under: $parent"
  keys "fg" Enter
  until_true '[ "$(flag alternate_on)" = 1 ] && shows "$title"' "fg did not bring the program back under: $parent"
  keys t
  until_true '[ "$(times)" = 1 ]' "the t after fg was not read under: $parent"
  keys Escape
  until_true 'shows "PARENT-DONE"' "the parent did not go on after the program under: $parent"
  keys "echo EXIT=\$?" Enter
  until_true 'shows "EXIT=0"' "the parent did not end with 0 under: $parent"
done
echo "job control passed"
