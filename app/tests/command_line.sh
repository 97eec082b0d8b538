#!/usr/bin/env bash
# molvane2's command line as a reader meets it: a bad option is one line that points to
# --help (exit 2), options that belong to another way of running are refused, and a
# terminal run whose output is not a terminal, or whose TERM cannot place the cursor, is
# refused in one line that says what to use instead (exit 1), with nothing written to the
# output.
# Usage: command_line.sh MOLVANE2 DIRECTORY_WITH_THE_ISSUE_FILES
set -euo pipefail

program=$(realpath "$1")
issue=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# ARGUMENTS | the one line on stderr, after "molvane2: " and before " (try molvane2 --help)"
while IFS='|' read -r arguments message; do
  [ -z "$arguments" ] && continue
  code=0
  # shellcheck disable=SC2086  # the arguments are words
  "$program" $arguments >"$work/out" 2>"$work/err" || code=$?
  expected="molvane2: $message (try molvane2 --help)"
  [ "$code" = 2 ] || fail "$arguments: exit code $code, not 2"
  [ "$(cat "$work/err")" = "$expected" ] || fail "$arguments: said \"$(cat "$work/err")\", not \"$expected\""
  [ -s "$work/out" ] && fail "$arguments: wrote to standard output"
done <<'CASES'
--no-such-option|unknown option --no-such-option
-x|unknown option -x
--scale 2|--scale goes with --window
--4x3|--4x3 goes with --window
--fullscreen|--fullscreen goes with --window
--headless script.txt --4x3|--4x3 goes with --window
--window --colours 256|--colours goes with the terminal, not --window or --headless
--headless script.txt --colours 16|--colours goes with the terminal, not --window or --headless
--window --headless script.txt|--headless and --window exclude each other
--final-text last.txt|--final-text and --final-shot go with --headless
--window --final-shot last.png|--final-text and --final-shot go with --headless
--window --scale 9|--scale takes a whole number from 1 to 8
--colours 8|--colours takes 16, 256 or 24
--setup --no-sound|--setup and --no-sound exclude each other
--issue|--issue needs a directory
CASES

# The window's options with --window are taken: here no display can be opened, which is
# said as such.
code=0
SDL_VIDEODRIVER=molvane-no-such-driver "$program" --issue "$issue" --no-sound --window --scale 2 --4x3 --fullscreen \
  2>"$work/err" || code=$?
if [ "$code" != 1 ] || ! grep -qF "molvane2: cannot start SDL video" "$work/err"; then
  fail "--window with its options did not try to open the window (exit $code): $(cat "$work/err")"
fi

# In a pseudo-terminal (script): ENVIRONMENT ; REDIRECTION ; the line on stderr. The output
# (a file, a pipe, or the terminal itself) must get none of the screen. A magazine started
# by mistake is ended by the timeout.
instead="; use --window or --headless"
while IFS=';' read -r environment redirection message; do
  [ -z "$message" ] && continue
  rm -f "$work/file"
  code=0
  SHELL=/bin/bash timeout 30 script -qec "set -o pipefail; env $environment '$program' --issue '$issue' --no-sound $redirection" \
    /dev/null </dev/null >"$work/tty" || code=$?
  what="${environment:-TERM as given}${redirection:+ $redirection}"
  [ "$code" = 1 ] || fail "$what: exit code $code, not 1"
  tr -d '\r' <"$work/tty" >"$work/said"
  [ "$(cat "$work/said")" = "molvane2: $message$instead" ] || fail "$what: said \"$(cat "$work/said")\""
  [ -s "$work/file" ] && fail "$what: wrote $(stat -c %s "$work/file") bytes to the file"
done <<CASES
TERM=xterm-256color;> '$work/file';standard output is not a terminal
TERM=xterm-256color;| cat > '$work/file';standard output is not a terminal
TERM=xterm-256color;< /dev/null;standard input is not a terminal
TERM=dumb;;the terminal (TERM=dumb) cannot place the cursor
-u TERM;;TERM is not set, so the kind of terminal is unknown
CASES

[ "$failures" = 0 ] || exit 1
echo "command line passed"
